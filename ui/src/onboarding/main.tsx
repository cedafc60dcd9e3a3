import "../styles/fonts";
import "../styles/tokens.css";
import "../styles/common.css";
import "./onboarding.css";
import { mount } from "../shared/mount";
import { App } from "./App";

mount(<App />, "Onboarding window: #root element missing from onboarding.html");

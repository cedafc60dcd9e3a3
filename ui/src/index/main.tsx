import "../styles/fonts";
import "../styles/tokens.css";
import "../styles/common.css";
import "./frame.css";
import { mount } from "../shared/mount";
import { App } from "./App";

mount(<App />, "Settings window: #root element missing from index.html");

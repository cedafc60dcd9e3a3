import "../styles/fonts";
import "../styles/tokens.css";
import "./overlay.css";
import { mount } from "../shared/mount";
import { App } from "./App";

mount(<App />, "Overlay window: #root element missing from overlay.html");

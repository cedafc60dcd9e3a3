import "../styles/fonts";
import "../styles/tokens.css";
import "../styles/common.css";
import "./tray.css";
import { mount } from "../shared/mount";
import { applyTheme } from "../shared/theme";
import { App } from "./App";

// The panel follows the desktop's appearance, whatever the settings say.
applyTheme("system");
mount(<App />, "Tray panel window: #root element missing from tray.html");

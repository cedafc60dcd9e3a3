// The bundled typeface: pages never fetch fonts from the network.
import "@fontsource-variable/inter/wght.css";

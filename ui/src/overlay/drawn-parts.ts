// Tells the back end which parts of the window the overlay draws (the
// elements marked `data-drawn`). On an X11 screen without a compositor the
// window is cut down to them, so its clear background never shows black.
import { useEffect } from "preact/hooks";
import { invoke } from "../ipc";

export interface DrawnPart {
  x: number;
  y: number;
  width: number;
  height: number;
  radius: number;
}

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Whole pixels covering `box`; the corner radius no more than half its short side. */
export function partOfBox(box: Box, radius: number): DrawnPart {
  const x = Math.floor(box.left);
  const y = Math.floor(box.top);
  const width = Math.ceil(box.right) - x;
  const height = Math.ceil(box.bottom) - y;
  const limit = Math.floor(Math.min(width, height) / 2);
  return { x, y, width, height, radius: Math.max(0, Math.min(Math.round(radius) || 0, limit)) };
}

function drawnParts(): DrawnPart[] {
  return Array.from(document.querySelectorAll<Element>("[data-drawn]"))
    .map((element) => partOfBox(element.getBoundingClientRect(), parseFloat(getComputedStyle(element).borderTopLeftRadius)))
    .filter((part) => part.width > 0 && part.height > 0);
}

/** Sends the drawn parts whenever the page changes them (once per frame at most). */
export function useDrawnParts(): void {
  useEffect(() => {
    let sent = "";
    let frame = 0;
    const measure = () => {
      frame = 0;
      const parts = drawnParts();
      const text = JSON.stringify(parts);
      if (text === sent) return;
      sent = text;
      invoke("overlay_drawn_parts", { parts }).catch(() => {
        sent = "";
      });
    };
    const later = () => {
      if (frame === 0) frame = window.requestAnimationFrame(measure);
    };
    const changes = new MutationObserver(later);
    changes.observe(document.body, { subtree: true, childList: true, attributes: true });
    // Animations move the parts without touching the document.
    const events = ["animationend", "transitionend", "resize"];
    events.forEach((name) => window.addEventListener(name, later));
    later();
    return () => {
      changes.disconnect();
      events.forEach((name) => window.removeEventListener(name, later));
      if (frame !== 0) window.cancelAnimationFrame(frame);
    };
  }, []);
}

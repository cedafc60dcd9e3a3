import { useEffect, useRef } from "preact/hooks";
import { barGap, barHeight, barWidth, barsSpan, newMeter, stepMeter } from "./meter";
import type { StateGroup } from "./view-state";

const stillRefreshMs = 100;

interface Props {
  width: number;
  height: number;
  group: StateGroup;
  /** The latest rms, read every frame without re-rendering. */
  level: { current: number };
  reducedMotion: boolean;
}

export function LevelMeter({ width, height, group, level, reducedMotion }: Props) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const meter = useRef(newMeter());
  const groupRef = useRef(group);
  // A new dictation starts from still bars, not from the last one's smoothing.
  if (group === "listening" && groupRef.current !== "listening") meter.current = newMeter();
  groupRef.current = group;

  useEffect(() => {
    const element = canvas.current;
    const context = element?.getContext("2d");
    if (!element || !context) return;
    let frameRequest = 0;
    let ratio = 0;
    const draw = (animating: boolean) => {
      const deviceRatio = window.devicePixelRatio || 1;
      if (deviceRatio !== ratio) {
        ratio = deviceRatio;
        element.width = Math.round(width * ratio);
        element.height = Math.round(height * ratio);
      }
      const bars = stepMeter(meter.current, level.current, groupRef.current, animating);
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      context.clearRect(0, 0, width, height);
      context.fillStyle = getComputedStyle(element).color;
      const left = (width - barsSpan) / 2;
      bars.forEach((value, index) => {
        const barTall = barHeight(height, value);
        context.fillRect(left + index * (barWidth + barGap), (height - barTall) / 2, barWidth, barTall);
      });
    };
    if (reducedMotion) {
      // No animation: one still frame, refreshed at the audio block rate while
      // listening so the bars still follow the voice.
      draw(false);
      if (group !== "listening") return;
      const timer = window.setInterval(() => draw(false), stillRefreshMs);
      return () => window.clearInterval(timer);
    }
    const loop = () => {
      draw(true);
      frameRequest = requestAnimationFrame(loop);
    };
    loop();
    return () => cancelAnimationFrame(frameRequest);
  }, [width, height, level, reducedMotion, reducedMotion ? group : null]);

  return (
    <canvas
      ref={canvas}
      class="level-meter"
      style={{ width: `${width}px`, height: `${height}px` }}
      aria-hidden="true"
    />
  );
}

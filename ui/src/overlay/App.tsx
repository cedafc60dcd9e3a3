import { prefersReducedMotion } from "../shared/theme";
import { Classic } from "./Classic";
import { useDrawnParts } from "./drawn-parts";
import { Island } from "./Island";
import { Row } from "./Row";
import { useBadge } from "./useBadge";
import { useOverlay } from "./useOverlay";

export function App() {
  const { view, presentation, notch, level, language, cancel, confirm, retry, retryDictation } = useOverlay();
  const badge = useBadge(view.state, language);
  const reducedMotion = prefersReducedMotion();
  useDrawnParts();
  document.documentElement.classList.toggle("reduced-motion", reducedMotion);
  if (!presentation) return null;

  const active = view.state !== "idle";
  const row = (
    <Row
      view={view}
      level={level}
      reducedMotion={reducedMotion}
      onCancel={cancel}
      onConfirm={confirm}
      retry={retry}
      onRetry={retryDictation}
    />
  );
  return presentation === "island" ? (
    <Island active={active} reducedMotion={reducedMotion} notch={notch} badge={badge}>
      {row}
    </Island>
  ) : (
    <Classic active={active} badge={badge}>
      {row}
    </Classic>
  );
}

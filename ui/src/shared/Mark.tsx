/** The application mark: a small waveform in a rounded square. */
export function Mark({ size = 28 }: { size?: number }) {
  return (
    <svg class="app-mark" width={size} height={size} viewBox="0 0 32 32" aria-hidden="true">
      <rect width="32" height="32" rx="8" fill="var(--accent)" />
      <g stroke="var(--accent-text)" stroke-width="2.6" stroke-linecap="round">
        <line x1="9" y1="13" x2="9" y2="19" />
        <line x1="13" y1="9" x2="13" y2="23" />
        <line x1="17" y1="11" x2="17" y2="21" />
        <line x1="21" y1="14" x2="21" y2="18" />
        <line x1="25" y1="12" x2="25" y2="20" />
      </g>
    </svg>
  );
}

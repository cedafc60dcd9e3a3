// The building blocks every section is drawn with.
import type { ComponentChildren } from "preact";

export function Group({ title, description, children }: { title: string; description?: string; children: ComponentChildren }) {
  return (
    <section class="group">
      <header class="group-header">
        <h2>{title}</h2>
        {description && <p class="muted">{description}</p>}
      </header>
      <div class="card group-body">{children}</div>
    </section>
  );
}

export function Row({
  label,
  description,
  children,
  note,
}: {
  label: ComponentChildren;
  description?: string;
  children?: ComponentChildren;
  note?: ComponentChildren;
}) {
  return (
    <div class="row">
      <div class="row-text">
        <div class="row-label">{label}</div>
        {description && <div class="row-description muted">{description}</div>}
        {note && <div class="row-note">{note}</div>}
      </div>
      {children && <div class="row-control">{children}</div>}
    </div>
  );
}

export function Switch({
  checked,
  disabled,
  label,
  onChange,
}: {
  checked: boolean;
  disabled?: boolean;
  label: string;
  onChange: (checked: boolean) => void;
}) {
  return (
    <button
      type="button"
      role="switch"
      class="switch"
      aria-label={label}
      aria-checked={checked}
      disabled={disabled}
      onClick={() => onChange(!checked)}
    >
      <span class="switch-thumb" />
    </button>
  );
}

export interface Option<T extends string> {
  value: T;
  label: string;
}

/** A choice among fixed options, drawn as a drop-down or as segments. */
interface ChoiceProps<T extends string> {
  value: T;
  options: Option<T>[];
  label: string;
  onChange: (value: T) => void;
}

export function Select<T extends string>({ value, options, label, onChange }: ChoiceProps<T>) {
  return (
    <select class="select" aria-label={label} value={value} onChange={(event) => onChange(event.currentTarget.value as T)}>
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}

export function Segmented<T extends string>({ value, options, label, onChange }: ChoiceProps<T>) {
  return (
    <div class="segmented" role="radiogroup" aria-label={label}>
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          role="radio"
          aria-checked={option.value === value}
          class={option.value === value ? "active" : ""}
          onClick={() => option.value !== value && onChange(option.value)}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}

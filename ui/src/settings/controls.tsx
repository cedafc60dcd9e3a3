// The building blocks every section is drawn with.
import { createContext, type ComponentChildren } from "preact";
import { useContext, useId } from "preact/hooks";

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
  const id = useId();
  const described = [description && `${id}-description`, note && `${id}-note`].filter(Boolean).join(" ");
  return (
    <div class="row">
      <div class="row-text">
        <div class="row-label">{label}</div>
        {description && (
          <div class="row-description muted" id={`${id}-description`}>
            {description}
          </div>
        )}
        {note && (
          <div class="row-note" id={`${id}-note`}>
            {note}
          </div>
        )}
      </div>
      {children && (
        <div class="row-control">
          <RowDescription.Provider value={described || undefined}>{children}</RowDescription.Provider>
        </div>
      )}
    </div>
  );
}

/** The ids of the texts that describe a row, for its control's aria-describedby. */
const RowDescription = createContext<string | undefined>(undefined);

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
  const describedBy = useContext(RowDescription);
  return (
    <button
      type="button"
      role="switch"
      class="switch"
      aria-label={label}
      aria-describedby={describedBy}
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

/** `id` lets another part of the window bring the user to this choice. */
export function Select<T extends string>({ value, options, label, onChange, id }: ChoiceProps<T> & { id?: string }) {
  return (
    <select
      id={id}
      class="select"
      aria-label={label}
      value={value}
      onChange={(event) => onChange(event.currentTarget.value as T)}
    >
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}

export function Segmented<T extends string>({ value, options, label, onChange }: ChoiceProps<T>) {
  // A radio group: one tab stop, the arrow keys move the choice (and the focus).
  const move = (event: KeyboardEvent) => {
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
    if (!step) return;
    event.preventDefault();
    const index = options.findIndex((option) => option.value === value);
    const next = (index + step + options.length) % options.length;
    onChange(options[next].value);
    const buttons = (event.currentTarget as HTMLElement).querySelectorAll<HTMLButtonElement>("[role=radio]");
    buttons[next]?.focus();
  };
  return (
    <div class="segmented" role="radiogroup" aria-label={label} onKeyDown={move}>
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          role="radio"
          aria-checked={option.value === value}
          tabIndex={option.value === value ? 0 : -1}
          class={option.value === value ? "active" : ""}
          onClick={() => option.value !== value && onChange(option.value)}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}

// The settings window: a sidebar of sections, a drag strip, the section shown
// and the toasts. Every section edits the one settings record of the store.
import { BarChart3, BookOpen, Gift, History as HistoryIcon, Keyboard, Languages, Scissors, Settings2, type LucideIcon } from "lucide-preact";
import type { ComponentType } from "preact";
import { useEffect } from "preact/hooks";
import { Mark } from "../shared/Mark";
import { useCrossFade } from "../shared/cross-fade";
import { startWindowDrag } from "../shared/drag";
import { Insights } from "../insights/Insights";
import { SettingsProvider, useSettingsReload, useSettingsState } from "../settings/context";
import { Dictation } from "../settings/Dictation";
import { Dictionary } from "../settings/Dictionary";
import { General } from "../settings/General";
import { History } from "../settings/History";
import { Invite } from "../settings/Invite";
import { useMissingMicrophoneToast } from "../settings/MicrophoneChoice";
import { useServerFallbackToast } from "../settings/RecognitionEngine";
import { Shortcuts } from "../settings/Shortcuts";
import { Snippets } from "../settings/Snippets";
import { Toasts } from "../settings/Toasts";
import "../settings/settings.css";

type SectionId = "home" | "dictionary" | "snippets" | "shortcuts" | "language" | "history" | "general" | "invite";

interface Section {
  id: SectionId;
  title: string;
  icon: LucideIcon;
  body: ComponentType;
}

function Home() {
  const { settings } = useSettingsState();
  return <Insights profiles={settings?.appProfiles} />;
}

const sections: Section[] = [
  { id: "home", title: "Insights", icon: BarChart3, body: Home },
  { id: "dictionary", title: "Dictionnaire", icon: BookOpen, body: Dictionary },
  { id: "snippets", title: "Snippets", icon: Scissors, body: Snippets },
  { id: "shortcuts", title: "Raccourcis", icon: Keyboard, body: Shortcuts },
  { id: "language", title: "Dictée", icon: Languages, body: Dictation },
  { id: "history", title: "Historique", icon: HistoryIcon, body: History },
  { id: "general", title: "Général", icon: Settings2, body: General },
];

const invite: Section = { id: "invite", title: "Inviter un ami", icon: Gift, body: Invite };

// Sections cross-fade (settings.css: section-in, section-out).
const sectionFadeMs = 200;

export function App() {
  return (
    <SettingsProvider>
      <Frame />
      <Toasts />
    </SettingsProvider>
  );
}

function Frame() {
  useMissingMicrophoneToast();
  useServerFallbackToast();
  const { current: active, outgoing, show: go } = useCrossFade<SectionId>("home", sectionFadeMs);
  return (
    <div class="frame">
      <nav class="sidebar" aria-label="Sections">
        <div class="sidebar-brand">
          <Mark size={26} />
          <strong>Aurelo</strong>
        </div>
        {sections.map((each) => (
          <SidebarItem key={each.id} section={each} active={each.id === active} onSelect={go} />
        ))}
        <div class="sidebar-footer">
          <SidebarItem section={invite} active={active === "invite"} onSelect={go} />
        </div>
      </nav>
      <main class="content">
        <div class="drag-strip" onMouseDown={startWindowDrag("settings")} />
        <div class="sections">
          {outgoing !== undefined && <SectionView key={outgoing} section={sectionNamed(outgoing)} leaving />}
          <SectionView key={active} section={sectionNamed(active)} />
        </div>
      </main>
    </div>
  );
}

function sectionNamed(id: SectionId): Section {
  return id === "invite" ? invite : sections.find((each) => each.id === id)!;
}

/** A section; the one `leaving` fades out on top of its successor and takes no input. */
function SectionView({ section, leaving = false }: { section: Section; leaving?: boolean }) {
  return (
    <div
      class={leaving ? "section leaving" : "section"}
      data-section={leaving ? undefined : section.id}
      aria-hidden={leaving ? "true" : undefined}
      inert={leaving}
    >
      {section.id !== "home" && <h1 class="section-title">{section.title}</h1>}
      <SectionBody section={section} />
    </div>
  );
}

function SidebarItem({ section, active, onSelect }: { section: Section; active: boolean; onSelect: (id: SectionId) => void }) {
  const Icon = section.icon;
  return (
    <button
      type="button"
      class={active ? "sidebar-item active" : "sidebar-item"}
      aria-current={active ? "page" : undefined}
      onClick={() => onSelect(section.id)}
    >
      <Icon size={16} />
      {section.title}
    </button>
  );
}

function SectionBody({ section }: { section: Section }) {
  const { settings, error, loading } = useSettingsState();
  const reload = useSettingsReload();
  const Body = section.body;
  useEffect(() => window.scrollTo?.(0, 0), [section.id]);
  if (section.id === "home" || section.id === "invite" || settings) return <Body />;
  if (error && !loading) {
    return (
      <div class="card load-failure" role="alert">
        <strong>Vos réglages n'ont pas pu être chargés.</strong>
        <p class="muted">Rien n'a été modifié. Réessayez ; si le problème persiste, redémarrez Aurelo.</p>
        <button type="button" class="button" onClick={reload}>
          Réessayer
        </button>
      </div>
    );
  }
  return (
    <div class="section-loading" aria-busy="true">
      <div class="placeholder-block" style={{ height: "120px" }} />
      <div class="placeholder-block" style={{ height: "220px" }} />
    </div>
  );
}

// The settings window's frame; for now its only section is Insights.
import { BarChart3 } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { invoke, listen } from "../ipc";
import { Mark } from "../shared/Mark";
import { applyTheme, type ThemeChoice } from "../shared/theme";
import type { VoiceSettings } from "../shared/types";
import { Insights } from "../insights/Insights";

export function App() {
  const [settings, setSettings] = useState<VoiceSettings | null>(null);
  useEffect(() => {
    const apply = (record: VoiceSettings) => {
      setSettings(record);
      applyTheme(record.theme as ThemeChoice | undefined);
    };
    invoke<VoiceSettings>("get_settings").then(apply).catch(() => applyTheme("system"));
    return listen<VoiceSettings>("settings:updated", apply);
  }, []);
  return (
    <div class="frame">
      <nav class="sidebar">
        <div class="sidebar-brand">
          <Mark size={26} />
          <strong>Aurelo</strong>
        </div>
        <button type="button" class="sidebar-item active" aria-current="page">
          <BarChart3 size={16} />
          Insights
        </button>
      </nav>
      <main class="content">
        <Insights profiles={settings?.appProfiles} />
      </main>
    </div>
  );
}

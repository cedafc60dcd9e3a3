// The insights section: statistics from the history, reloaded after each dictation.
import { useStats } from "../shared/useStats";
import type { AppProfile } from "../shared/types";
import { Activity, AppUsage, DailyChart, TopWords } from "./Charts";
import { Milestones } from "./Milestones";
import { ChallengeCard, ThisWeek, Tiles } from "./Summary";
import { Voice } from "./Voice";
import "./insights.css";

export function Insights({ profiles }: { profiles?: AppProfile[] }) {
  const { stats } = useStats();
  const now = new Date();
  return (
    <div class="insights">
      <header class="section-header">
        <h1>Insights</h1>
        <p class="muted">Votre dictée, en un coup d'œil.</p>
      </header>
      {stats ? (
        <>
          <ChallengeCard stats={stats} now={now} />
          <Tiles stats={stats} />
          <ThisWeek stats={stats} />
          <Voice />
          <DailyChart stats={stats} />
          <AppUsage stats={stats} profiles={profiles} />
          <Activity stats={stats} now={now} />
          <TopWords stats={stats} />
          <Milestones stats={stats} />
        </>
      ) : (
        <div class="insights-loading" aria-busy="true">
          <div class="placeholder-block" style={{ height: "180px" }} />
          <div class="placeholder-block" style={{ height: "120px" }} />
        </div>
      )}
    </div>
  );
}

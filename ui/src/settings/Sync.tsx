// "Synchronisation": the stored account session, and signing out of it.
import { useEffect, useState } from "preact/hooks";
import { Group, Row } from "./controls";
import { emptySession, hydrateSession, signOut, type SessionState } from "./session";
import { failureToast, toast } from "./toasts";

export function Sync() {
  const [state, setState] = useState<SessionState>({ ...emptySession, loading: true });
  useEffect(() => {
    hydrateSession().then(setState);
  }, []);
  const disconnect = async () => {
    if (!state.session) return;
    try {
      await signOut(state.session);
      setState(emptySession);
      toast({ variant: "success", title: "Déconnecté" });
    } catch (failure) {
      failureToast("Déconnexion impossible", failure);
    }
  };
  return (
    <Group title="Synchronisation">
      {state.cloudSyncEnabled ? (
        <Row label="Compte connecté" description="L'historique se synchronisera avec Ulo OS.">
          <button type="button" class="button" onClick={disconnect}>
            Se déconnecter
          </button>
        </Row>
      ) : (
        <Row
          label="Aucun compte connecté"
          description="Vos données restent sur cette machine. La connexion Ulo OS arrive bientôt."
        />
      )}
    </Group>
  );
}

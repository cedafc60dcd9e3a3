// The invitation page: a link to share, or an e-mail ready to send.
import { useState } from "preact/hooks";
import { Group } from "./controls";
import { inviteLink, inviteMailto } from "./invite";
import { toast } from "./toasts";

const copiedForMs = 1600;

export function Invite() {
  const link = inviteLink();
  const [copied, setCopied] = useState(false);
  const [address, setAddress] = useState("");
  const copy = async () => {
    if (!link) return;
    try {
      await navigator.clipboard.writeText(link);
      setCopied(true);
      setTimeout(() => setCopied(false), copiedForMs);
    } catch {
      toast({ variant: "error", title: "Copie impossible" });
    }
  };
  const invite = () => {
    if (!address.trim()) return;
    window.location.href = inviteMailto(address, link);
    setAddress("");
    toast({ variant: "success", title: "Invitation prête", description: "Votre client mail s'ouvre." });
  };
  return (
    <div class="section-body">
      <p class="muted section-intro">Partagez Aurelo, gagnez du temps de dictée offert à chaque inscription.</p>
      <Group title="Comment ça marche">
        <ol class="steps numbered">
          <li>Partagez votre lien d'invitation.</li>
          <li>Votre ami s'inscrit et démarre sa dictée.</li>
          <li>Vous gagnez tous les deux du temps offert.</li>
        </ol>
      </Group>
      <Group title="Votre lien">
        {link ? (
          <div class="invite-link">
            <code class="chip" data-testid="invite-link">
              {link}
            </code>
            <button type="button" class="button" onClick={copy}>
              {copied ? "Copié" : "Copier"}
            </button>
          </div>
        ) : (
          <p class="muted" data-testid="invite-no-link">
            Le lien d'invitation n'est pas disponible dans cette version d'Aurelo. Vous pouvez tout de même inviter un ami par
            email.
          </p>
        )}
      </Group>
      <Group title="Par email" description="Envoyez l'invitation directement.">
        <form
          class="invite-form"
          onSubmit={(event) => {
            event.preventDefault();
            invite();
          }}
        >
          <input
            class="input"
            type="email"
            aria-label="Adresse email de votre ami"
            placeholder="camille@exemple.fr"
            value={address}
            onInput={(event) => setAddress(event.currentTarget.value)}
          />
          <button type="submit" class="button primary" disabled={!address.trim()}>
            Inviter
          </button>
        </form>
      </Group>
    </div>
  );
}

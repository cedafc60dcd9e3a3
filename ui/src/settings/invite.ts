// The invitation link and the e-mail that carries it. The link's host is a
// deployment value given at build time; without it there is no link to share.
export function inviteLink(env: Record<string, string | undefined> = import.meta.env): string | null {
  const host = env.VITE_ULO_INVITE_HOST?.trim().replace(/^https?:\/\//, "").replace(/\/+$/, "");
  return host ? `https://${host}/aurelo-invite` : null;
}

export function inviteMailto(address: string, link: string | null): string {
  const subject = "Essaie Aurelo, la dictée qui suit tes mots";
  const lines = ["Salut,", "", "Je dicte tous mes textes avec Aurelo : je parle, il écrit, sans fautes et sans rien envoyer dans le cloud."];
  if (link) lines.push("", `Essaie-le ici : ${link}`);
  const query = `subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(lines.join("\n"))}`;
  return `mailto:${encodeURIComponent(address.trim()).replace(/%40/g, "@")}?${query}`;
}

// Wording that names the operating system: the macOS words would mislead a
// Linux user, so each platform gets its own.
export const onMac = typeof navigator !== "undefined" && /Mac/i.test(navigator.platform);

const mac = {
  localEngine: "Le moteur tourne sur votre Mac. Aucun audio n'est envoyé vers le cloud.",
  modelIntro:
    "Aurelo télécharge son moteur une seule fois, puis tout se passe sur votre Mac. Votre voix ne quittera jamais cette machine.",
  permissionsTitle: "Trois autorisations macOS",
  permissionsIntro:
    "Le statut se met à jour tout seul dès que vous accordez une autorisation dans les Réglages Système.",
  microphone: "Pour entendre votre voix. L'audio reste sur ce Mac.",
  trialBefore: "Pas de zone d'essai ici : Aurelo fonctionne dans vos vraies apps. Ouvrez Notes, cliquez dans une note, maintenez",
  openApp: "Ouvrir Notes",
  openAppName: "notes",
  noApp: "Notes n'a pas pu s'ouvrir. Ouvrez l'app où vous écrivez d'habitude, cliquez dans un champ de texte, puis dictez.",
  pasteNote:
    "Ça a transcrit, mais le texte n'avait nulle part où se coller : cette fenêtre avait encore le focus. Cliquez d'abord dans une note, puis redictez.",
  localModelFound: (name: string) =>
    `${name} répond sur votre Mac. Aurelo peut s'en servir pour corriger vos dictées sans que rien ne quitte ce Mac.`,
  noLocalModel: "Aucun serveur de modèle ne répond sur ce Mac (Ollama, LM Studio, llama.cpp).",
};

const linux: typeof mac = {
  localEngine: "Le moteur tourne sur votre ordinateur. Aucun audio n'est envoyé vers le cloud.",
  modelIntro:
    "Aurelo télécharge son moteur une seule fois, puis tout se passe sur votre ordinateur. Votre voix ne quittera jamais cette machine.",
  permissionsTitle: "Trois autorisations",
  permissionsIntro:
    "Le statut se met à jour tout seul dès que vous accordez une autorisation dans les réglages du système.",
  microphone: "Pour entendre votre voix. L'audio reste sur cet ordinateur.",
  trialBefore:
    "Pas de zone d'essai ici : Aurelo fonctionne dans vos vraies apps. Ouvrez un éditeur de texte, cliquez dans un document, maintenez",
  openApp: "Ouvrir un éditeur de texte",
  openAppName: "textedit",
  noApp:
    "Aucun éditeur de texte n'a été trouvé sur cet ordinateur. Ouvrez l'app où vous écrivez d'habitude (messagerie, traitement de texte…), cliquez dans un champ de texte, puis dictez.",
  pasteNote:
    "Ça a transcrit, mais le texte n'avait nulle part où se coller : cette fenêtre avait encore le focus. Cliquez d'abord dans un document, puis redictez.",
  localModelFound: (name: string) =>
    `${name} répond sur cet ordinateur. Aurelo peut s'en servir pour corriger vos dictées sans que rien n'en sorte.`,
  noLocalModel: "Aucun serveur de modèle ne répond sur cet ordinateur (Ollama, LM Studio, llama.cpp).",
};

export const texts = onMac ? mac : linux;

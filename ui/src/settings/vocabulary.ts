// The personal dictionary: every change keeps the deny list consistent, so a
// word the user removed is never learned back automatically.
export type Vocabulary = {
  customVocabulary: string[];
  vocabularyDenylist: string[];
};

const same = (a: string, b: string) => a.toLocaleLowerCase() === b.toLocaleLowerCase();
const includes = (list: string[], word: string) => list.some((each) => same(each, word));
const without = (list: string[], word: string) => list.filter((each) => !same(each, word));
const denied = (list: string[], word: string) => (includes(list, word) ? list : [...list, word]);

/** The vocabulary with `word` added, or null when there is nothing to do. */
export function addWord(vocabulary: Vocabulary, word: string): Vocabulary | null {
  const trimmed = word.trim();
  if (!trimmed || includes(vocabulary.customVocabulary, trimmed)) return null;
  return {
    customVocabulary: [...vocabulary.customVocabulary, trimmed],
    vocabularyDenylist: without(vocabulary.vocabularyDenylist, trimmed),
  };
}

export function removeWord(vocabulary: Vocabulary, word: string): Vocabulary {
  return {
    customVocabulary: vocabulary.customVocabulary.filter((each) => each !== word),
    vocabularyDenylist: denied(vocabulary.vocabularyDenylist, word),
  };
}

/** `old` respelled as `spelling`, or null when nothing changes. */
export function correctWord(vocabulary: Vocabulary, old: string, spelling: string): Vocabulary | null {
  const next = spelling.trim();
  if (!next || next === old) return null;
  const others = vocabulary.customVocabulary.filter((each) => each !== old);
  if (includes(others, next)) return removeWord(vocabulary, old);
  // Only the case changes: the deny list (which ignores case) stays as it is.
  if (same(old, next)) {
    return { ...vocabulary, customVocabulary: vocabulary.customVocabulary.map((each) => (each === old ? next : each)) };
  }
  return {
    customVocabulary: vocabulary.customVocabulary.map((each) => (each === old ? next : each)),
    vocabularyDenylist: denied(without(vocabulary.vocabularyDenylist, next), old),
  };
}

export function missingTerms(vocabulary: Vocabulary, terms: string[]): string[] {
  return terms.filter((term) => !includes(vocabulary.customVocabulary, term));
}

/** The pack's missing terms put first, in pack order. */
export function addTerms(vocabulary: Vocabulary, terms: string[]): Vocabulary {
  const missing = missingTerms(vocabulary, terms);
  return {
    customVocabulary: [...missing, ...vocabulary.customVocabulary],
    vocabularyDenylist: vocabulary.vocabularyDenylist.filter((each) => !includes(missing, each)),
  };
}

/** "55 termes", or "55 termes, 1 manquant" when some but not all are missing. */
export function packCount(total: number, missing: number): string {
  const base = `${total} termes`;
  if (missing === 0 || missing === total) return base;
  return `${base}, ${missing} ${missing === 1 ? "manquant" : "manquants"}`;
}

export function packAddedText(count: number): string {
  return `${count} ${count === 1 ? "terme ajouté" : "termes ajoutés"} à votre dictionnaire.`;
}

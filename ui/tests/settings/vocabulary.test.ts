import { describe, expect, it } from "vitest";
import { vocabularyPacks } from "../../src/settings/packs";
import { saveSnippet } from "../../src/settings/snippets";
import {
  addTerms,
  addWord,
  correctWord,
  missingTerms,
  packAddedText,
  packCount,
  removeWord,
  type Vocabulary,
} from "../../src/settings/vocabulary";

const vocab = (customVocabulary: string[], vocabularyDenylist: string[] = []): Vocabulary => ({
  customVocabulary,
  vocabularyDenylist,
});

describe("dictionary edits", () => {
  it.each([
    ["appends a trimmed word", vocab(["Vercel"]), "  Supabase ", vocab(["Vercel", "Supabase"])],
    ["takes it off the deny list", vocab([], ["supabase", "x"]), "Supabase", vocab(["Supabase"], ["x"])],
    ["ignores a word present in another case", vocab(["Vercel"]), "vercel", null],
    ["ignores an empty word", vocab(["Vercel"]), "   ", null],
  ])("add: %s", (_, start, word, result) => expect(addWord(start, word)).toEqual(result));

  it("remove deny-lists the word once, even when removed twice", () => {
    const once = removeWord(vocab(["Vercel", "Kbis"]), "Vercel");
    expect(once).toEqual(vocab(["Kbis"], ["Vercel"]));
    expect(removeWord(once, "Vercel")).toEqual(once);
    expect(removeWord(vocab(["Vercel"], ["vercel"]), "Vercel")).toEqual(vocab([], ["vercel"]));
  });

  it.each([
    ["replaces in place and swaps the deny list", vocab(["a", "Versel", "b"], ["Vercel"]), "Versel", " Vercel ", vocab(["a", "Vercel", "b"], ["Versel"])],
    ["unchanged spelling does nothing", vocab(["Vercel"]), "Vercel", "Vercel ", null],
    ["empty spelling does nothing", vocab(["Vercel"]), "Vercel", "  ", null],
    // Deny-listing "iphone" would deny "iPhone" too: the comparison ignores case.
    ["a case-only fix replaces the word and denies nothing", vocab(["iphone"]), "iphone", "iPhone", vocab(["iPhone"])],
    ["a spelling already listed removes the old word", vocab(["Versel", "Vercel"]), "Versel", "vercel", vocab(["Vercel"], ["Versel"])],
  ])("correct: %s", (_, start, old, spelling, result) => expect(correctWord(start, old, spelling)).toEqual(result));
});

describe("vocabulary packs", () => {
  it.each([
    ["juridique", 55],
    ["medical", 56],
    ["dev", 47],
    ["business", 38],
  ])("%s has %d distinct terms", (id, count) => {
    const pack = vocabularyPacks.find((each) => each.id === id)!;
    expect(pack.terms).toHaveLength(count);
    expect(new Set(pack.terms.map((term) => term.toLowerCase())).size).toBe(count);
    expect(pack.terms.every((term) => term.length > 0 && term === term.trim())).toBe(true);
  });

  it("adds the missing terms first, in pack order, and lifts them from the deny list", () => {
    const start = vocab(["Mine", "litispendance"], ["GREFFE", "other"]);
    const result = addTerms(start, ["assignation", "Litispendance", "greffe"]);
    expect(result).toEqual(vocab(["assignation", "greffe", "Mine", "litispendance"], ["other"]));
    expect(missingTerms(result, ["assignation", "Litispendance", "greffe"])).toEqual([]);
  });

  it.each([
    [55, 0, "55 termes"],
    [55, 55, "55 termes"],
    [55, 1, "55 termes, 1 manquant"],
    [55, 2, "55 termes, 2 manquants"],
  ])("count of %d with %d missing", (total, missing, text) => expect(packCount(total, missing)).toBe(text));

  it.each([
    [1, "1 terme ajouté à votre dictionnaire."],
    [3, "3 termes ajoutés à votre dictionnaire."],
  ])("added %d", (count, text) => expect(packAddedText(count)).toBe(text));
});

describe("snippet validation", () => {
  const existing = [
    { id: "a", trigger: "mon email", expansion: "moi@exemple.fr" },
    { id: "b", trigger: "signature", expansion: "Camille" },
  ];
  const newId = () => "new-id";

  it.each([
    ["empty trigger", { id: null, trigger: "  ", expansion: "x" }, "Mot déclencheur et texte requis"],
    ["empty expansion", { id: null, trigger: "x", expansion: " " }, "Mot déclencheur et texte requis"],
    ["duplicate trigger ignoring case", { id: null, trigger: " Mon Email ", expansion: "x" }, "Ce déclencheur existe déjà"],
    ["editing onto another's trigger", { id: "b", trigger: "MON EMAIL", expansion: "x" }, "Ce déclencheur existe déjà"],
  ])("refuses %s", (_, draft, title) => {
    expect(saveSnippet(existing, draft, newId)).toMatchObject({ ok: false, title });
  });

  it("appends a new snippet with a fresh id, trimmed", () => {
    const result = saveSnippet(existing, { id: null, trigger: " adresse ", expansion: " 1 rue X " }, newId);
    expect(result).toEqual({ ok: true, snippets: [...existing, { id: "new-id", trigger: "adresse", expansion: "1 rue X" }] });
  });

  it("an edit keeps its place and id, and may keep its own trigger in another case", () => {
    const result = saveSnippet(existing, { id: "a", trigger: "Mon Email", expansion: "autre@exemple.fr" }, newId);
    expect(result).toEqual({
      ok: true,
      snippets: [{ id: "a", trigger: "Mon Email", expansion: "autre@exemple.fr" }, existing[1]],
    });
  });
});

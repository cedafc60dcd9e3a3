// Ready-made vocabularies a user can add to the dictionary in one click.
export interface VocabularyPack {
  id: string;
  label: string;
  description: string;
  terms: string[];
}

const list = (text: string) => text.split(",").map((term) => term.trim());

export const vocabularyPacks: VocabularyPack[] = [
  {
    id: "juridique",
    label: "Juridique et notarial",
    description: "Procédure, contrats, immobilier et successions : le vocabulaire d'avocat et de notaire que la dictée écorche.",
    terms: list(
      "assignation, conclusions, pourvoi, cassation, référé, mise en état, signification, comparution, sursis à statuer, délibéré, ordonnance, appelant, greffe, plumitif, quantum, astreinte, forclusion, péremption, litispendance, exequatur, jurisprudence, titre exécutoire, mainlevée, saisie-attribution, adjudication, surenchère, licitation, nue-propriété, usufruit, démembrement, emphytéose, indivision, servitude, hypothèque, usucapion, viager, VEFA, compromis de vente, clause résolutoire, clause pénale, dation, nantissement, cautionnement, chirographaire, subrogation, novation, commodat, anatocisme, quotité disponible, réserve héréditaire, legs, Kbis, SCI, SASU, défendeur",
    ),
  },
  {
    id: "medical",
    label: "Médical",
    description: "Symptômes, examens, biologie et traitements : les termes cliniques et les sigles écrits comme dans un compte rendu.",
    terms: list(
      "anamnèse, auscultation, dyspnée, tachycardie, bradycardie, asthénie, céphalée, paresthésie, dysphagie, hématurie, prurit, œdème, adénopathie, AVC, HTA, BPCO, IRM, scanner, échographie, scintigraphie, coloscopie, cœlioscopie, biopsie, ECG, ECBU, NFS, CRP, TSH, INR, HbA1c, glycémie, créatininémie, kaliémie, natrémie, posologie, iatrogène, comorbidité, anticoagulant, bêtabloquant, AINS, IPP, corticoïde, statine, diurétique, benzodiazépine, antibiothérapie, oxygénothérapie, thrombose, embolie pulmonaire, sténose, ischémie, métastase, chimiothérapie, radiothérapie, étiologie, diagnostic différentiel",
    ),
  },
  {
    id: "dev",
    label: "Développement",
    description:
      "Langages, frameworks et outils dans leur casse canonique exacte : TypeScript, Next.js, CI/CD, pas « typescript » ni « nextjs ».",
    terms: list(
      "TypeScript, JavaScript, Python, Rust, Go, Kotlin, Swift, React, Next.js, Vue.js, Nuxt, Svelte, Angular, Node.js, Tailwind CSS, PostgreSQL, MySQL, MongoDB, Redis, SQLite, Supabase, Vercel, Netlify, AWS, Docker, Kubernetes, GitHub, GitLab, Figma, webhook, endpoint, middleware, frontend, backend, DevOps, CI/CD, API REST, pull request, merge, commit, rebase, monorepo, refactoring, OAuth, JWT, WebSocket, hotfix",
    ),
  },
  {
    id: "business",
    label: "Business et startup",
    description:
      "Administratif français, comptabilité et jargon startup : URSSAF, BFR, MRR et tout ce qui rythme la vie d'une boîte.",
    terms: list(
      "URSSAF, Kbis, BPI, SIRET, SIREN, TVA intracommunautaire, expert-comptable, prévisionnel, liasse fiscale, amortissement, immobilisation, BFR, EBITDA, churn, MRR, ARR, runway, burn rate, onboarding, CRM, RGPD, CNIL, pitch deck, levée de fonds, business angel, due diligence, term sheet, pacte d'associés, BSPCE, product-market fit, NDA, KPI, ROI, SaaS, acompte, relance, devis, affacturage",
    ),
  },
];

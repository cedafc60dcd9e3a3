import { describe, expect, it } from "vitest";
import { inviteLink, inviteMailto } from "../../src/settings/invite";
import { configuredAuthService, sessionState } from "../../src/settings/session";

describe("build-time deployment values", () => {
  it.each([
    [{}, null],
    [{ VITE_ULO_INVITE_HOST: "  " }, null],
    [{ VITE_ULO_INVITE_HOST: "aurelo.example" }, "https://aurelo.example/aurelo-invite"],
    [{ VITE_ULO_INVITE_HOST: "https://aurelo.example/" }, "https://aurelo.example/aurelo-invite"],
  ])("invite link from %o", (env, link) => expect(inviteLink(env)).toBe(link));

  it.each([
    [{}, null],
    [{ VITE_ULO_AUTH_URL: "https://auth.example" }, null],
    [{ VITE_ULO_AUTH_URL: "https://auth.example/", VITE_ULO_AUTH_KEY: "pk" }, { url: "https://auth.example", key: "pk" }],
  ])("sign-in service from %o", (env, service) => expect(configuredAuthService(env)).toEqual(service));
});

describe("invitation e-mail", () => {
  it("addresses the friend with the subject and a body ending with the link", () => {
    const url = new URL(inviteMailto(" ami@exemple.fr ", "https://aurelo.example/aurelo-invite"));
    expect(url.protocol).toBe("mailto:");
    expect(url.pathname).toBe("ami@exemple.fr");
    expect(url.searchParams.get("subject")).toBe("Essaie Aurelo, la dictée qui suit tes mots");
    const body = url.searchParams.get("body")!;
    expect(body.startsWith("Salut,")).toBe(true);
    expect(body).toContain("Aurelo");
    expect(body.endsWith("https://aurelo.example/aurelo-invite")).toBe(true);
  });

  it("cannot smuggle headers through the address", () => {
    const url = new URL(inviteMailto("a@b.fr?bcc=x@y.fr&body=spam", null));
    expect(url.searchParams.get("bcc")).toBeNull();
    expect(url.searchParams.get("subject")).toBe("Essaie Aurelo, la dictée qui suit tes mots");
  });
});

describe("account session", () => {
  it("sync is on exactly when a session is stored", () => {
    expect(sessionState(null).cloudSyncEnabled).toBe(false);
    const state = sessionState({ accessToken: "a", refreshToken: "r", userId: "u" });
    expect(state.cloudSyncEnabled).toBe(true);
    expect(state.user).toEqual({ id: "u", email: null });
  });
});

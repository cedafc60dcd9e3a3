// The account session kept by the back end in the system secret store. Signing
// out tells the hosted sign-in service when the build names one; the local
// session is cleared either way.
import { errorMessage, invoke } from "../ipc";

export interface StoredSession {
  accessToken: string;
  refreshToken: string;
  expiresAt?: number;
  userId?: string;
  email?: string | null;
  [key: string]: unknown;
}

export interface SessionState {
  session: StoredSession | null;
  user: { id?: string; email?: string | null } | null;
  loading: boolean;
  error: string | null;
  cloudSyncEnabled: boolean;
}

export const emptySession: SessionState = { session: null, user: null, loading: false, error: null, cloudSyncEnabled: false };

export function sessionState(session: StoredSession | null): SessionState {
  return {
    session,
    user: session ? { id: session.userId, email: session.email ?? null } : null,
    loading: false,
    error: null,
    cloudSyncEnabled: session !== null,
  };
}

export async function hydrateSession(): Promise<SessionState> {
  try {
    return sessionState(await invoke<StoredSession | null>("auth_load_session"));
  } catch (failure) {
    return { ...emptySession, error: errorMessage(failure, "Failed to hydrate session") };
  }
}

export interface AuthService {
  url: string;
  key: string;
}

/** The hosted sign-in service this build was configured with, if any. */
export function configuredAuthService(env: Record<string, string | undefined> = import.meta.env): AuthService | null {
  const url = env.VITE_ULO_AUTH_URL?.trim().replace(/\/+$/, "");
  const key = env.VITE_ULO_AUTH_KEY?.trim();
  return url && key ? { url, key } : null;
}

/** Ends the session on the hosted service (failures ignored), then clears the stored one. */
export async function signOut(session: StoredSession, service = configuredAuthService()): Promise<void> {
  if (service) {
    await fetch(`${service.url}/auth/v1/logout?scope=local`, {
      method: "POST",
      headers: { apikey: service.key, Authorization: `Bearer ${session.accessToken}` },
      body: JSON.stringify({ refresh_token: session.refreshToken }),
    }).catch(() => undefined);
  }
  await invoke("auth_clear_session");
}

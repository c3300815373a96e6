// `FileHandle`: where a window's plan came from and will be saved to, and
// the names of new documents.
import { baseName } from "../core/paths";
import { formatDate, formatTime } from "../core/format";
import { APP_ID } from "../platform_bridge";

/** "localfs" a file on this computer (path = full path); "local" a name without folder; "server" a path on the web service; "example" an example plan (path = its id); "transient" never saved. */
export type ServiceId = "localfs" | "local" | "server" | "example" | "transient";

export interface FileHandle {
  serviceId: ServiceId;
  path: string;
  name: string;
}

export const PLAN_EXTENSION = "qzf";
export const UNNAMED_PLAN = "unnamed.qzf";

/** "localfs" when the text holds "/" or a backslash, else "local"; the name is the base name. */
export function handleFromPath(path: string): FileHandle {
  const local = path.includes("/") || path.includes("\\");
  return { serviceId: local ? "localfs" : "local", path, name: baseName(path) };
}

/** The display name of a new document: local date, time and "unnamed.qzf". */
export function newDisplayName(now: Date = new Date()): string {
  return `${formatDate(now)} ${formatTime(now)} ${UNNAMED_PLAN}`;
}

/** A handle for a document that was never saved: application id, time, a random part and the display name. */
export function transientHandle(displayName: string, now: number = Date.now(), random: () => number = Math.random): FileHandle {
  const tag = random().toString(36).slice(2, 10) || "0";
  return { serviceId: "transient", path: `${APP_ID}/${now}-${tag}/${displayName}`, name: displayName };
}

/** The name without a trailing ".qzf" (any case). */
export function withoutPlanExtension(name: string): string {
  return name.replace(/\.qzf$/i, "");
}

/** A trimmed name that ends in ".qzf". */
export function completedPlanName(name: string): string {
  const trimmed = name.trim();
  return /\.qzf$/i.test(trimmed) ? trimmed : `${trimmed}.${PLAN_EXTENSION}`;
}

// The check for a newer version: the version files of the chosen release
// channel and the more stable ones on the maker's download site, the greatest
// valid timestamp, the user's ignored version, the build's own timestamp and
// the version info with its localised message and link.
import type { HostResponse } from "../host_interface";
import { tr } from "../i18n/page_translator";
import { installKind } from "../shell_commands";

export type ReleaseChannel = "stable" | "beta" | "alpha";

export interface UpdateResult {
  /** "YYYY-MM-DD HH:MM", or empty. */
  timestamp: string;
  /** 0 none, 1 regular, 2 significant, 3 security. */
  severity: 0 | 1 | 2 | 3;
  message: string;
  link: string;
}

export interface UpdateCheckDeps {
  /** The download site's origin ("https://quarn.app", or the overriding service's origin). */
  site: string;
  fetch(url: string): Promise<HostResponse>;
  /** "windows", "linux" or "macos". */
  system: string;
  channel: string;
  ignored: string;
  build: string;
  language: string;
  /** The stored version info, and storing a new one (failures are ignored). */
  storedInfo(): Promise<unknown>;
  storeInfo(info: unknown): Promise<void>;
}

const TIMESTAMP = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}$/;
const FOLDERS: Record<ReleaseChannel, string> = { stable: "latest", beta: "latest-beta", alpha: "latest-alpha" };
const LOCALISED_DOWNLOADS = ["de", "fr", "it", "es", "zh"];

export const isValidTimestamp = (value: unknown): value is string => typeof value === "string" && TIMESTAMP.test(value);

/** The channels read for a chosen one, least stable first (unknown values read "stable"). */
export function channelsFor(chosen: string): ReleaseChannel[] {
  if (chosen === "alpha") return ["alpha", "beta", "stable"];
  if (chosen === "beta") return ["beta", "stable"];
  return ["stable"];
}

/** The os part of the file names: "mac" for macOS, "linux", else "windows". */
export function osName(system: string): string {
  if (system === "macos") return "mac";
  return system === "linux" ? "linux" : "windows";
}

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

/** A field in the language (field + "-" + language) when it is a non-empty text, else the field when it is a text, else "". */
export function localised(info: unknown, field: string, language: string): string {
  if (!isObject(info)) return "";
  const own = info[`${field}-${language}`];
  if (typeof own === "string" && own !== "") return own;
  return typeof info[field] === "string" ? (info[field] as string) : "";
}

async function readJson(deps: UpdateCheckDeps, url: string): Promise<unknown> {
  try {
    const response = await deps.fetch(url);
    const body = await response.text();
    if (!response.ok) {
      console.log(`[update] GET ${url} -> ${response.status}; body:`, body.slice(0, 500));
      return null;
    }
    return JSON.parse(body);
  } catch (error) {
    console.log(`[update] Fetch failed for ${url}:`, error instanceof Error ? error.message : String(error));
    return null;
  }
}

const NONE: UpdateResult = { timestamp: "", severity: 0, message: "", link: "" };

export async function checkForUpdates(deps: UpdateCheckDeps): Promise<UpdateResult> {
  try {
    return await check(deps);
  } catch (error) {
    console.warn("[update] The check failed:", error instanceof Error ? error.message : String(error));
    return NONE;
  }
}

async function check(deps: UpdateCheckDeps): Promise<UpdateResult> {
  const os = osName(deps.system);
  const channels = channelsFor(deps.channel);
  const folder = (channel: ReleaseChannel) => `${deps.site}/static/quarn5/${FOLDERS[channel]}/`;
  const answers = await Promise.all(channels.map((channel) => readJson(deps, `${folder(channel)}version-${os}.json`)));
  let best: { channel: ReleaseChannel; latest: string } | null = null;
  channels.forEach((channel, index) => {
    const latest = isObject(answers[index]) ? answers[index].latest : undefined;
    // Equal values: the earlier channel in the reading order stays.
    if (isValidTimestamp(latest) && (best === null || latest > best.latest)) best = { channel, latest };
  });
  if (best === null) {
    console.log(`[update] No valid 'latest' on any of ${channels.join(", ")}`);
    return NONE;
  }
  const { channel, latest } = best as { channel: ReleaseChannel; latest: string };
  if (deps.ignored === latest) {
    console.log(`[update] Update ignored by user for timestamp ${latest}`);
    return NONE;
  }
  const build = isValidTimestamp(deps.build) ? deps.build : "0000-00-00 00:00";
  if (latest <= build) {
    console.log(`[update] Current build up-to-date. latest=${latest} vs build=${build}`);
    return NONE;
  }
  let info = await deps.storedInfo().catch(() => null);
  if (!isObject(info) || info.latest !== latest) {
    info = await readJson(deps, `${folder(channel)}version-info-${os}.json`);
    await deps.storeInfo(info).catch(() => undefined);
  }
  const language = deps.language;
  const newer = (entry: unknown) => isObject(entry) && isValidTimestamp(entry.latest) && entry.latest > build;
  const secure = isObject(info) ? info["latest-secure"] : undefined;
  const significant = isObject(info) ? info["latest-significant"] : undefined;
  const chosen = newer(secure) ? secure : newer(significant) ? significant : info;
  const severity: 1 | 2 | 3 = chosen === secure && newer(secure) ? 3 : chosen === significant && newer(significant) ? 2 : 1;
  const fallback =
    severity === 3
      ? tr("update/message-security", "Security update available")
      : severity === 2
        ? tr("update/message-significant", "A new significant update is available")
        : tr("update/message-regular", "An update is available");
  const download = `${deps.site}/static/quarn5/downloads/${channel}/${LOCALISED_DOWNLOADS.includes(language) ? `${language}/` : ""}`;
  return {
    timestamp: latest,
    severity,
    message: localised(chosen, "message", language) || fallback,
    link: localised(chosen, "link", language) || localised(info, "link", language) || download,
  };
}

/** The line the shell's installation kind adds to an update message ("" for none). */
export async function installationHint(): Promise<string> {
  const kind = await installKind();
  if (kind === "apt" || kind === "dnf") {
    return tr("update/via-package-command", "Quarn was installed with your package manager — update it there, for example: {command}").replace("{command}", `sudo ${kind} upgrade`);
  }
  return kind === "package" ? tr("update/via-package", "Quarn was installed with your package manager — update it there.") : "";
}

// The update check over hand-made version files: channel fall-back, the tie
// between channels, the ignored and the up-to-date timestamps, the severities
// and the localised texts.
import { describe, expect, it } from "vitest";
import { fakeResponse } from "../testing/fake_host";
import { checkForUpdates, type UpdateCheckDeps } from "./update_check";

const SITE = "https://quarn.app";
const BUILD = "2026-11-04 14:46";

function deps(files: Record<string, unknown>, overrides: Partial<UpdateCheckDeps> = {}): UpdateCheckDeps & { fetched: string[] } {
  const fetched: string[] = [];
  return {
    site: SITE,
    fetched,
    fetch: async (url) => {
      fetched.push(url.slice(SITE.length));
      const file = files[url.slice(SITE.length)];
      if (file === undefined) return fakeResponse(404, "<html>not here</html>");
      return fakeResponse(200, typeof file === "string" ? file : JSON.stringify(file));
    },
    system: "linux",
    channel: "stable",
    ignored: "",
    build: BUILD,
    language: "en",
    storedInfo: async () => null,
    storeInfo: async () => {},
    ...overrides,
  };
}

const version = (latest: string) => ({ latest });
const STABLE = "/static/quarn5/latest/";
const BETA = "/static/quarn5/latest-beta/";
const ALPHA = "/static/quarn5/latest-alpha/";

describe("the update check", () => {
  it("alpha whose file is unreachable falls back to the newer of beta and stable", async () => {
    const d = deps({ [`${BETA}version-linux.json`]: version("2026-12-01 10:00"), [`${STABLE}version-linux.json`]: version("2026-11-20 10:00"), [`${BETA}version-info-linux.json`]: { latest: "2026-12-01 10:00", message: "Beta" } }, { channel: "alpha" });
    expect(await checkForUpdates(d)).toMatchObject({ timestamp: "2026-12-01 10:00", severity: 1, message: "Beta" });
    expect(d.fetched).toContain(`${ALPHA}version-linux.json`);
  });

  it("equal timestamps on beta and stable with channel beta use the beta folder's info", async () => {
    const d = deps(
      {
        [`${BETA}version-linux.json`]: version("2026-12-01 10:00"),
        [`${STABLE}version-linux.json`]: version("2026-12-01 10:00"),
        [`${BETA}version-info-linux.json`]: { latest: "2026-12-01 10:00", message: "from beta" },
        [`${STABLE}version-info-linux.json`]: { latest: "2026-12-01 10:00", message: "from stable" },
      },
      { channel: "beta" },
    );
    expect((await checkForUpdates(d)).message).toBe("from beta");
  });

  it.each([
    ["an ignored timestamp", { ignored: "2026-12-01 10:00" }, "2026-12-01 10:00"],
    ["a timestamp not newer than the build", {}, BUILD],
    ["an invalid timestamp", {}, "2026-12-01"],
  ])("%s gives severity 0", async (_name, overrides, latest) => {
    const d = deps({ [`${STABLE}version-linux.json`]: version(latest) }, overrides);
    expect((await checkForUpdates(d)).severity).toBe(0);
  });

  it("a newer timestamp after an ignored one shows again", async () => {
    const d = deps({ [`${STABLE}version-linux.json`]: version("2026-12-02 10:00") }, { ignored: "2026-12-01 10:00" });
    expect(await checkForUpdates(d)).toMatchObject({ severity: 1, message: "An update is available", link: `${SITE}/static/quarn5/downloads/stable/` });
  });

  it("a newer secure entry gives severity 3 with its localised message and the German download page", async () => {
    const info = {
      latest: "2026-12-01 10:00",
      message: "Update",
      "latest-secure": { latest: "2026-12-01 10:00", message: "Security", "message-de": "Sicherheit" },
      "latest-significant": { latest: "2026-12-01 10:00", message: "Big" },
    };
    const d = deps({ [`${STABLE}version-mac.json`]: version("2026-12-01 10:00"), [`${STABLE}version-info-mac.json`]: info }, { language: "de", system: "macos" });
    expect(await checkForUpdates(d)).toMatchObject({ severity: 3, message: "Sicherheit", link: `${SITE}/static/quarn5/downloads/stable/de/` });
  });

  it("the stored info is used when its latest matches, without fetching it", async () => {
    const d = deps({ [`${STABLE}version-windows.json`]: version("2026-12-01 10:00") }, { system: "freebsd", storedInfo: async () => ({ latest: "2026-12-01 10:00", message: "kept", link: "https://quarn.app/get.exe" }) });
    expect(await checkForUpdates(d)).toMatchObject({ message: "kept", link: "https://quarn.app/get.exe" });
    expect(d.fetched.some((url) => url.includes("version-info"))).toBe(false);
  });

  it("broken answers count as nothing", async () => {
    const d = deps({ [`${STABLE}version-linux.json`]: "<html>login</html>" });
    expect((await checkForUpdates(d)).severity).toBe(0);
  });
});

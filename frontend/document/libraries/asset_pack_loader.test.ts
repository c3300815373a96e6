// The example catalogue loader: the config's catalogue key, entry ids,
// cached and shared downloads and its failure texts.
import { describe, expect, it } from "vitest";
import { AssetPackLoader, type AssetFetch } from "./asset_pack_loader";

const BASE = "https://quarn.test/app/examples/config.json";

function site(files: Record<string, string | number>): { fetch: AssetFetch; asked: string[] } {
  const asked: string[] = [];
  return {
    asked,
    fetch: async (address) => {
      asked.push(address);
      const body = files[address];
      if (typeof body === "number") return new Response("", { status: body });
      return body === undefined ? new Response("missing", { status: 404 }) : new Response(body);
    },
  };
}

const catalogue = JSON.stringify({
  "trains/meet.qzf": { file: "plans/meet.qzf", title: "Meeting", category: "trains" },
  "misc/old": { file: "old.qzf", titles: { de: "Alt" } },
  "broken/none": { title: "no file" },
});

describe("the example catalogue", () => {
  it.each([
    ["moduleConfig", { moduleConfig: "c.json", config: "other.json" }],
    ["finalConfig", { finalConfig: "c.json" }],
    ["config", { config: "c.json" }],
  ])("reads the catalogue named by %s, entries without a file left out", async (_key, config) => {
    const { fetch } = site({ [BASE]: JSON.stringify(config), "https://quarn.test/app/examples/c.json": catalogue });
    const loader = new AssetPackLoader(BASE, fetch);
    expect(loader.list()).toEqual([]);
    expect(await loader.initialize()).toBe(true);
    expect(loader.list()).toEqual(["trains/meet.qzf", "misc/old"]);
  });

  it.each([
    ["a failed config request", { [BASE]: 500 }],
    ["no catalogue key", { [BASE]: "{}" }],
    ["a key that is no text", { [BASE]: '{"config": 3}' }],
    ["a failed catalogue request", { [BASE]: '{"config": "c.json"}' }],
    ["an unreadable catalogue", { [BASE]: '{"config": "c.json"}', "https://quarn.test/app/examples/c.json": "{not json" }],
  ])("answers false after %s and stays uninitialised", async (_case, files) => {
    const loader = new AssetPackLoader(BASE, site(files).fetch);
    expect(await loader.initialize()).toBe(false);
    await expect(loader.get("trains/meet.qzf")).rejects.toThrow("AssetPackLoader not initialized");
  });

  it("fetches a plan once (a second request shares the download), names unknown ids and failed answers", async () => {
    const { fetch, asked } = site({ [BASE]: '{"config": "c.json"}', "https://quarn.test/app/examples/c.json": catalogue, "https://quarn.test/app/examples/plans/meet.qzf": "<Plan/>", "https://quarn.test/app/examples/old.qzf": 503 });
    const loader = new AssetPackLoader(BASE, fetch);
    await loader.initialize();
    const [first, second] = await Promise.all([loader.get("trains/meet.qzf"), loader.get("trains/meet.qzf")]);
    expect(first).toBe(second);
    expect(new TextDecoder().decode(await loader.get("trains/meet.qzf"))).toBe("<Plan/>");
    expect(asked.filter((address) => address.endsWith("meet.qzf"))).toHaveLength(1);
    await expect(loader.get("misc/none")).rejects.toThrow("Unknown asset id: misc/none");
    await expect(loader.get("misc/old")).rejects.toThrow("Failed to fetch asset misc/old: 503");
    await expect(loader.get("misc/old")).rejects.toThrow("Failed to fetch asset misc/old: 503");
    expect(asked.filter((address) => address.endsWith("old.qzf"))).toHaveLength(2);
  });
});

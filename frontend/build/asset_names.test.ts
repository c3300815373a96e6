import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { buildManifest, hashedAssetName } from "./asset_names.mjs";

describe("hashed asset names", () => {
  it.each([
    ["", ".js", "final_47DEQpj8HBSa-_TImW-5JCeuQeRkm5NMpJWZG3hSuFU=.js"],
    ["abc", ".wasm", "final_ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0=.wasm"],
  ])("names %j%s after its SHA-256 in URL-safe base64 with padding", (content, ext, expected) => {
    expect(hashedAssetName(content, ext)).toBe(expected);
  });

  it("never uses the plain base64 characters + and /", () => {
    for (let i = 0; i < 200; i++) {
      const name = hashedAssetName(`content ${i}`, ".css");
      expect(name).toMatch(/^final_[A-Za-z0-9_-]{43}=\.css$/);
    }
    const plain = createHash("sha256").update("content 3").digest("base64");
    expect(hashedAssetName("content 3", ".css")).toBe(`final_${plain.replaceAll("+", "-").replaceAll("/", "_")}.css`);
  });
});

describe("build manifest", () => {
  it("has the fields in order, with the two workers", () => {
    const manifest = buildManifest({
      jsFile: "final_a=.js",
      sourceMapFile: "final_a=.js.map",
      workers: [
        { name: "tesseloperations_worker", devName: "mesh/w.ts", file: "final_b=.js", sourceMapFile: "final_b=.js.map" },
        { name: "textures_worker", devName: "render/t.ts", file: "final_c=.js", sourceMapFile: "final_c=.js.map" },
      ],
    });
    expect(Object.keys(manifest)).toEqual(["target", "jsFile", "sourceMapFile", "buildNumber", "buildDate", "workers"]);
    expect(manifest).toMatchObject({ target: "quarn-host", buildNumber: "6985", buildDate: "2026-11-04 14:46" });
    expect(manifest.workers.map((w: { name: string }) => w.name)).toEqual(["tesseloperations_worker", "textures_worker"]);
    expect(Object.keys(manifest.workers[0])).toEqual(["name", "devName", "file", "sourceMapFile"]);
  });
});

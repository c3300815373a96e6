// The page's texture manager over the texture store: pictures drawn by the
// page become loaded textures of their name, and are let go again.
import { describe, expect, it, vi } from "vitest";
import { pageTextureManager } from "./page_texture_manager";
import { TextureDrawing } from "./texture_drawing";
import { TextureStore } from "./texture_store";
import { fakeTextureHost } from "./testing_host";
import type { TextureHost } from "./texture_host";

function managerOnPage(host: TextureHost = fakeTextureHost()) {
  const warn = vi.fn();
  const store = new TextureStore({ host, drawing: new TextureDrawing(undefined, warn), warn });
  return { store, warn, manager: pageTextureManager(store, host, warn) };
}

describe("the page's texture manager", () => {
  it("draws a picture onto a canvas of the asked size and keeps it under its name until released", () => {
    const { store, manager } = managerOnPage();
    const draw = vi.fn();
    expect(manager.isLoaded("ephem_text_7")).toBe(false);
    manager.drawPicture("ephem_text_7", 125, 30, draw);
    expect(draw).toHaveBeenCalledTimes(1);
    expect(manager.isLoaded("ephem_text_7")).toBe(true);
    expect([store.entry("ephem_text_7")!.width, store.entry("ephem_text_7")!.height]).toEqual([125, 30]);
    manager.drawPicture("ephem_text_7", 40, 20, draw);
    expect(store.entry("ephem_text_7")!.width).toBe(40);
    manager.release("ephem_text_7");
    expect(manager.isLoaded("ephem_text_7")).toBe(false);
  });

  it("never lets go of a texture that the page did not draw", () => {
    const { store, manager } = managerOnPage();
    store.register("bricks", "tex/bricks.jpg");
    manager.release("bricks");
    expect(store.entry("bricks")).toBeDefined();
  });

  it("warns and registers nothing when the canvas has no 2-D context", () => {
    const host = fakeTextureHost();
    const { manager, warn } = managerOnPage({ ...host, createCanvas: (w, h) => ({ ...host.createCanvas(w, h), getContext: () => null }) as unknown as OffscreenCanvas });
    manager.drawPicture("ephem_text_1", 10, 10, () => undefined);
    expect(manager.isLoaded("ephem_text_1")).toBe(false);
    expect(warn).toHaveBeenCalledWith("drawPicture: no 2-D canvas for ephem_text_1");
  });
});

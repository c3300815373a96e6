import { describe, expect, it, vi } from "vitest";
import { generateTexture } from "./generators/generators";
import { TextureDrawing, type TextureWorker } from "./texture_drawing";
import { loadTextureCatalogue } from "./texture_catalogue";
import { FAILED, LOADED, LOADING, TextureStore, type GpuTextureHolder } from "./texture_store";
import { answerDrawRequest, type DrawRequest, type WorkerReply } from "./textures_worker_protocol";
import { fakeTextureHost } from "./testing_host";

const quiet = () => undefined;

function storeOnPage() {
  const host = fakeTextureHost();
  const warn = vi.fn();
  const store = new TextureStore({ host, drawing: new TextureDrawing(undefined, warn), warn });
  return { host, store, warn };
}

/** A worker that records what it is sent and lets the test answer. */
function fakeWorker() {
  const listeners = new Map<string, ((event: MessageEvent<WorkerReply> | Event) => void)[]>();
  const sent: DrawRequest[] = [];
  const worker: TextureWorker & { terminated: boolean } = {
    terminated: false,
    postMessage: (message) => sent.push(message),
    terminate() {
      this.terminated = true;
    },
    addEventListener: (type, listener) => listeners.set(type, [...(listeners.get(type) ?? []), listener]),
  };
  const emit = (type: string, data?: WorkerReply) => {
    for (const listener of listeners.get(type) ?? []) listener({ data } as MessageEvent<WorkerReply>);
  };
  /** Answers a request the way the real worker does. */
  const answer = (request: DrawRequest) => emit("message", answerDrawRequest(request).reply);
  return { worker, sent, emit, answer };
}

describe("texture store", () => {
  it("loads files by the catalogue, else from the texture folder, with .png after .r16 ids", () => {
    const { host, store } = storeOnPage();
    store.setCatalogue(["beton.jpg"], "assets/tex/");
    store.ensure("beton.jpg");
    store.ensure("2FH.Nord.r16");
    store.ensure("");
    expect(host.requests.map((r) => r.src)).toEqual(["assets/tex/beton.jpg", "tex/2FH.Nord.r16.png"]);
    expect(store.entry("beton.jpg")!.builtIn).toBe(true);
    expect(store.entry("2FH.Nord.r16")!.builtIn).toBe(true);
  });

  it("calls waiters with the final state and runs the all-loaded listeners once nothing loads", () => {
    const { host, store } = storeOnPage();
    const allLoaded = vi.fn();
    store.whenAllLoaded(allLoaded);
    expect(allLoaded).toHaveBeenCalledTimes(1);
    const states: number[] = [];
    store.ensure("a.png", (s) => states.push(s));
    store.ensure("b.png");
    store.ensure("a.png", (s) => states.push(s));
    const waited = vi.fn();
    store.waitFor(["a.png", "b.png", "unknown.png"], waited);
    host.settle("tex/a.png", [4, 2]);
    expect([states, waited.mock.calls.length, allLoaded.mock.calls.length]).toEqual([[LOADED, LOADED], 0, 1]);
    host.settle("tex/b.png");
    expect([store.entry("a.png")!.width, store.entry("b.png")!.state, waited.mock.calls.length, allLoaded.mock.calls.length]).toEqual([4, FAILED, 1, 2]);
    store.ensure("b.png", (s) => states.push(s));
    expect(states).toEqual([LOADED, LOADED, FAILED]);
  });

  it("loads a failed URL again, but not a loaded one", () => {
    const { host, store } = storeOnPage();
    store.loadUrl("x", "tex/x.png");
    host.settle("tex/x.png");
    store.loadUrl("x", "tex/x2.png");
    expect(store.entry("x")!.state).toBe(LOADING);
    host.settle("tex/x2.png", [2, 2]);
    store.loadUrl("x", "tex/x3.png");
    expect([store.srcOf("x"), host.requests.length]).toEqual(["tex/x2.png", 0]);
  });

  it("reuses the slot of a removed texture", () => {
    const { store } = storeOnPage();
    const a = store.register("a", "tex/a.png").slot;
    store.register("b", "tex/b.png");
    store.remove("a");
    expect(store.register("c", "tex/c.png").slot).toBe(a);
    expect(store.register("d", "tex/d.png").slot).toBe(2);
  });

  it("draws generated textures with the same pixels as the generator, with a pixel copy", () => {
    const { store } = storeOnPage();
    const states: number[] = [];
    store.ensure("gen:roof:kind=slate", (s) => states.push(s));
    const entry = store.entry("gen:roof:kind=slate")!;
    const expected = generateTexture("gen:roof:kind=slate")!.bytes;
    expect([states, entry.builtIn, entry.width, entry.src.startsWith("data:image/png")]).toEqual([[LOADED], true, 512, true]);
    const pixels = store.pixels("gen:roof:kind=slate")!;
    expect([pixels.data[0], pixels.data[1], pixels.data[2], pixels.data[3]]).toEqual([expected[0], expected[1], expected[2], 255]);
    expect(store.drawingPlace()).toBe("main");
    expect(store.drawingStatistics()).toEqual([expect.stringMatching(/^Textures \[main\]: 1 drawn, \d+ ms \(max \d+\)$/)]);
  });

  it("fails an unknown generator with a warning and counts it", () => {
    const { store, warn } = storeOnPage();
    store.ensure("gen:nothing");
    expect(store.entry("gen:nothing")!.state).toBe(FAILED);
    expect(warn).toHaveBeenCalledWith("no texture generator produced", "gen:nothing");
    expect(store.drawingStatistics()[0]).toMatch(/0 drawn, 0 ms \(max 0\), 1 failed$/);
  });

  it("takes canvases and bytes, clearing the built-in flag, and revokes replaced object URLs", () => {
    const { host, store } = storeOnPage();
    store.ensure("gen:rust");
    store.setCanvasTexture("gen:rust", host.createCanvas(8, 8));
    const rust = store.entry("gen:rust")!;
    expect([rust.builtIn, rust.generated, rust.width, rust.pixels, rust.src]).toEqual([false, true, 8, undefined, "data:image/png;base64,8x8"]);
    store.setTextureFromBytes("photo", new Uint8Array([1, 2]), "image/png");
    store.setTextureFromBytes("photo", new Uint8Array([3]));
    expect([host.revoked, store.srcOf("photo"), store.entry("photo")!.builtIn]).toEqual([["blob:test/1"], "blob:test/2", false]);
    host.settle("blob:test/2", [3, 3]);
    store.buildPixelCopies();
    expect(store.pixels("photo")!.width).toBe(3);
    store.removeGenerated((e) => e.id.startsWith("gen:"));
    expect([store.entry("gen:rust"), store.entry("photo") !== undefined]).toEqual([undefined, true]);
  });

  it("lists entries, catalogue files and presets in locale order", () => {
    const { store } = storeOnPage();
    store.setCatalogue(["Zebra.png", "apple.png"]);
    store.register("mid", "x");
    const ids = store.allIds();
    expect(ids.indexOf("apple.png")).toBeLessThan(ids.indexOf("mid"));
    expect(ids.indexOf("mid")).toBeLessThan(ids.indexOf("Zebra.png"));
    expect(ids).toContain("gen:brick:bond=stretcher,age=new,brick=964A37,mortar=C9C5BB");
  });

  it("frees GPU copies when a slot is invalidated and when a renderer leaves", () => {
    const { host, store } = storeOnPage();
    const freed: unknown[] = [];
    const holder: GpuTextureHolder = { freeTextureCopy: (copy) => freed.push(copy) };
    store.loadUrl("a", "tex/a.png");
    const slot = store.entry("a")!.slot;
    store.setGpuCopy(holder, slot, "gl-a");
    store.setGpuCopy(holder, 7, "gl-other");
    host.settle("tex/a.png", [2, 2]);
    expect([freed, store.gpuCopy(holder, slot)]).toEqual([["gl-a"], undefined]);
    store.releaseHolder(holder);
    expect(freed).toEqual(["gl-a", "gl-other"]);
  });

  it("reads the catalogue and warns when it cannot", async () => {
    const { store } = storeOnPage();
    const warn = vi.fn();
    await loadTextureCatalogue(store, async () => ({ files: ["a.jpg"] }), warn);
    await loadTextureCatalogue(store, async () => ({ files: "nope" }), warn);
    await loadTextureCatalogue(store, async () => Promise.reject(new Error("404")), warn);
    expect(warn.mock.calls.map((c) => c[0])).toEqual(["texture catalogue not loaded", "texture catalogue not loaded"]);
    expect(store.allIds()).toContain("a.jpg");
  });
});

describe("textures worker", () => {
  it("answers a draw job with the generator's pixels, an unknown id and a broken message with errors", () => {
    const { reply, transfer } = answerDrawRequest({ t: "draw", job: 3, id: "gen:stone:kind=setts" });
    expect(reply).toMatchObject({ t: "result", job: 3, width: 512, height: 512, channels: 3 });
    expect(transfer).toHaveLength(1);
    expect(answerDrawRequest({ t: "draw", job: 4, id: "gen:nope" }).reply).toEqual({ t: "error", job: 4, msg: "no generator for gen:nope" });
    expect(answerDrawRequest({ t: "draw", job: 5, id: "brick.png" }).reply).toEqual({ t: "error", job: 5, msg: "no generator for brick.png" });
    expect(answerDrawRequest("hello").reply).toEqual({ t: "error", msg: "texture worker failed" });
  });

  it("posts jobs counted from 1 and paints the same pixels as the page", () => {
    const w = fakeWorker();
    const store = new TextureStore({ host: fakeTextureHost(), drawing: new TextureDrawing(() => w.worker, quiet), warn: quiet });
    store.drawing.setWorkerUrl("/textures_worker.js");
    store.ensure("gen:wood");
    store.ensure("gen:brick:bond=flemish");
    expect(w.sent.map((m) => [m.job, m.id])).toEqual([[1, "gen:wood"], [2, "gen:brick:bond=flemish"]]);
    expect(store.drawingPlace()).toBe("worker");
    w.answer(w.sent[1]!);
    w.emit("message", { t: "error", job: 1, msg: "boom" });
    expect([store.entry("gen:brick:bond=flemish")!.state, store.entry("gen:wood")!.state]).toEqual([LOADED, FAILED]);
    const onPage = storeOnPage().store;
    onPage.ensure("gen:brick:bond=flemish");
    expect(store.pixels("gen:brick:bond=flemish")!.data).toEqual(onPage.pixels("gen:brick:bond=flemish")!.data);
    expect(store.drawingStatistics()).toEqual([expect.stringMatching(/^Textures \[worker\]: 1 drawn, \d+ ms \(max \d+\), 1 failed$/)]);
  });

  it("draws everything on the page when the worker cannot start", () => {
    const drawing = new TextureDrawing(() => {
      throw new Error("no workers here");
    }, quiet);
    const store = new TextureStore({ host: fakeTextureHost(), drawing, warn: quiet });
    drawing.setWorkerUrl("/textures_worker.js");
    store.ensure("gen:wood");
    store.ensure("gen:patina");
    expect([store.entry("gen:wood")!.state, store.entry("gen:patina")!.state, store.drawingPlace()]).toEqual([LOADED, LOADED, "main"]);
    expect(store.drawingStatistics()).toEqual([expect.stringMatching(/^Textures \[main\]: 2 drawn/)]);
  });

  it("moves the pending jobs to the page when the worker fails or its URL changes", () => {
    const first = fakeWorker();
    const second = fakeWorker();
    const workers = [first, second];
    const drawing = new TextureDrawing(() => workers.shift()!.worker, quiet);
    const store = new TextureStore({ host: fakeTextureHost(), drawing, warn: quiet });
    drawing.setWorkerUrl("/a.js");
    store.ensure("gen:roof");
    drawing.setWorkerUrl("/b.js");
    expect([first.worker.terminated, store.entry("gen:roof")!.state]).toEqual([true, LOADED]);
    store.ensure("gen:rust");
    second.emit("message", { t: "error", msg: "texture worker failed" });
    expect([second.worker.terminated, store.entry("gen:rust")!.state, drawing.place()]).toEqual([true, LOADED, "main"]);
    store.ensure("gen:stone");
    expect(second.sent).toHaveLength(1);
  });
});

// `TextureStore`: turns texture ids into images (files of the texture folder by
// the catalogue, imported bytes, canvases made at run time and generated
// textures), keeps one slot number per texture, tells waiters when textures are
// loaded, keeps pixel copies for the software renderers and the GPU copies of
// every renderer by slot.
import type { TextureInfo, TexturePixels, TextureSource } from "../scene/texture_source";
import { generatorPresetIds, type GeneratedImage } from "./generators/generators";
import { canvasDataUrl, imagePixels, paintGenerated, pngDataUrl } from "./image_pixels";
import { TextureDrawing, type DrawingPlace } from "./texture_drawing";
import { browserTextureHost, type TextureCanvas, type TextureHost, type TextureImage } from "./texture_host";
import { isGeneratedId } from "./texture_id";

export const LOADED = 0;
export const FAILED = 1;
export const LOADING = 2;
export type TextureState = typeof LOADED | typeof FAILED | typeof LOADING;

export const TEXTURE_FOLDER = "tex/";
const EPHEMERAL = "ephemeral:";

export interface TextureEntry {
  readonly id: string;
  /** The URL or data URL it was loaded from; "ephemeral:" + id for a canvas before its first data URL. */
  src: string;
  readonly slot: number;
  image: TextureImage | undefined;
  state: TextureState;
  waiters: ((state: TextureState) => void)[];
  width: number | undefined;
  height: number | undefined;
  pixels: TexturePixels | undefined;
  /** Made from a canvas at run time (atlases, text). */
  generated: boolean;
  /** A file of the texture folder or a generated texture. */
  builtIn: boolean;
  /** Set when made from bytes; revoked when replaced. */
  objectUrl: string | undefined;
}

/** A renderer that keeps GPU copies of textures in the store. */
export interface GpuTextureHolder {
  /** Frees one copy the store hands back when its slot is invalidated or the holder leaves. */
  freeTextureCopy(copy: unknown): void;
}

/** What the GPU back ends need of the store beyond `TextureSource`. */
export interface GpuTextureSource extends TextureSource {
  entry(id: string): TextureEntry | undefined;
  gpuCopy<T>(holder: GpuTextureHolder, slot: number): T | undefined;
  setGpuCopy(holder: GpuTextureHolder, slot: number, copy: unknown): void;
  releaseHolder(holder: GpuTextureHolder): void;
  /** Entries that are loaded and have an image. */
  loadedEntries(): TextureEntry[];
  /** Makes sure the texture exists (loading or drawing it). */
  ensure(id: string): void;
  /** Called now when nothing is loading and whenever loading ends; answers the unsubscription. */
  whenAllLoaded(callback: () => void): () => void;
}

export function isGpuTextureSource(source: TextureSource | undefined): source is GpuTextureSource {
  return source !== undefined && typeof (source as Partial<GpuTextureSource>).gpuCopy === "function";
}

export class TextureStore implements GpuTextureSource {
  private readonly entries = new Map<string, TextureEntry>();
  private readonly catalogue = new Map<string, string>();
  private readonly slots: (TextureEntry | undefined)[] = [];
  private readonly freeSlots: number[] = [];
  private slotCounter = 0;
  private readonly holders = new Set<WeakRef<GpuTextureHolder>>();
  private readonly copies = new WeakMap<GpuTextureHolder, Map<number, unknown>>();
  private readonly allLoadedListeners = new Set<() => void>();
  readonly drawing: TextureDrawing;
  private readonly host: TextureHost;
  private readonly warn: (...values: unknown[]) => void;

  constructor(options: { host?: TextureHost; drawing?: TextureDrawing; warn?: (...values: unknown[]) => void } = {}) {
    this.host = options.host ?? browserTextureHost();
    this.warn = options.warn ?? ((...v) => console.warn(...v));
    this.drawing = options.drawing ?? new TextureDrawing(undefined, this.warn);
  }

  // ---- entries and slots ----

  entry(id: string): TextureEntry | undefined {
    return this.entries.get(id);
  }

  srcOf(id: string): string | undefined {
    return this.entries.get(id)?.src;
  }

  /** Whether the name is a built-in texture: a file of the texture folder (listed or loaded) or a generated one. */
  isBuiltIn(id: string): boolean {
    return this.entries.get(id)?.builtIn ?? (this.catalogue.has(id) || isGeneratedId(id));
  }

  /** A new entry with a new slot (a freed one when there is one), in state loading. */
  register(id: string, src: string): TextureEntry {
    const slot = this.freeSlots.length > 0 ? this.freeSlots.pop()! : this.slotCounter++;
    const entry: TextureEntry = {
      id,
      src,
      slot,
      image: undefined,
      state: LOADING,
      waiters: [],
      width: undefined,
      height: undefined,
      pixels: undefined,
      generated: false,
      builtIn: src.startsWith(TEXTURE_FOLDER),
      objectUrl: undefined,
    };
    this.entries.set(id, entry);
    this.slots[slot] = entry;
    return entry;
  }

  /** Frees the slot and the GPU copies of the texture. */
  remove(id: string): void {
    const entry = this.entries.get(id);
    if (!entry) return;
    this.entries.delete(id);
    this.slots[entry.slot] = undefined;
    this.freeSlots.push(entry.slot);
    if (entry.objectUrl) this.host.revokeObjectUrl(entry.objectUrl);
    this.invalidate(entry);
    if (entry.state === LOADING) this.settle(entry, FAILED);
  }

  /** Removes the run-time canvases (atlases, text) that match. */
  removeGenerated(matches: (entry: TextureEntry) => boolean): void {
    for (const entry of [...this.entries.values()]) if (entry.generated && matches(entry)) this.remove(entry.id);
  }

  /** Ids of the entries, the catalogue files and the generator presets, in locale order. */
  allIds(): string[] {
    const ids = new Set([...this.entries.keys(), ...this.catalogue.keys(), ...generatorPresetIds()]);
    return [...ids].sort((a, b) => a.localeCompare(b));
  }

  loadedEntries(): TextureEntry[] {
    return [...this.entries.values()].filter((e) => e.state === LOADED && e.image !== undefined);
  }

  // ---- loading ----

  /** Files of the catalogue, registered under their own names: file -> prefix + file. */
  setCatalogue(files: readonly string[], prefix = TEXTURE_FOLDER): void {
    for (const file of files) this.catalogue.set(file, prefix + file);
  }

  /**
   * Makes sure the texture exists: a generated id is drawn, any other id is loaded
   * from its catalogue URL, else from "tex/" + id (".png" appended to ".r16" ids).
   * The callback is called once the texture is no longer loading.
   */
  ensure(id: string, callback?: (state: TextureState) => void): void {
    if (id === "") return;
    const existing = this.entries.get(id);
    if (existing) {
      if (callback) {
        if (existing.state === LOADING) existing.waiters.push(callback);
        else callback(existing.state);
      }
      return;
    }
    if (isGeneratedId(id)) {
      const entry = this.register(id, `${EPHEMERAL}${id}`);
      entry.builtIn = true;
      if (callback) entry.waiters.push(callback);
      this.drawing.draw(id, (picture) => this.drawn(entry, picture));
      return;
    }
    const file = id.endsWith(".r16") ? `${id}.png` : id;
    const src = this.catalogue.get(file) ?? `${TEXTURE_FOLDER}${file}`;
    const entry = this.register(id, src);
    entry.builtIn = entry.builtIn || this.catalogue.has(file);
    if (callback) entry.waiters.push(callback);
    this.loadImage(entry);
  }

  /** Loads an image by URL; an existing entry is loaded again only when its last load failed. */
  loadUrl(id: string, src: string, callback?: (state: TextureState) => void): void {
    let entry = this.entries.get(id);
    if (entry && entry.state !== FAILED) {
      if (callback) {
        if (entry.state === LOADING) entry.waiters.push(callback);
        else callback(entry.state);
      }
      return;
    }
    entry ??= this.register(id, src);
    entry.src = src;
    entry.state = LOADING;
    if (callback) entry.waiters.push(callback);
    this.loadImage(entry);
  }

  /** The bytes of an imported image, loaded through an object URL into a new or existing entry. */
  setTextureFromBytes(id: string, bytes: Uint8Array, mimeType = "application/octet-stream"): void {
    const url = this.host.objectUrl(bytes, mimeType);
    let entry = this.entries.get(id);
    if (entry?.objectUrl) this.host.revokeObjectUrl(entry.objectUrl);
    entry ??= this.register(id, url);
    entry.src = url;
    entry.objectUrl = url;
    entry.builtIn = false;
    entry.generated = false;
    entry.state = LOADING;
    entry.pixels = undefined;
    this.loadImage(entry);
  }

  /** A canvas made at run time as the texture's image (atlases, rendered text). */
  setCanvasTexture(id: string, canvas: TextureCanvas): void {
    const entry = this.entries.get(id) ?? this.register(id, `${EPHEMERAL}${id}`);
    entry.image = canvas;
    entry.width = canvas.width;
    entry.height = canvas.height;
    entry.generated = true;
    entry.builtIn = false;
    entry.pixels = undefined;
    try {
      entry.src = canvasDataUrl(canvas) || entry.src;
    } catch {
      // A canvas that cannot be read back keeps its previous source.
    }
    this.invalidate(entry);
    this.settle(entry, LOADED);
  }

  /** The texture's image drawn into a canvas of its size, as a PNG data URL; empty when it cannot be drawn (no image, no readable canvas). */
  drawnDataUrl(id: string): string {
    const image = this.entries.get(id)?.image;
    if (image === undefined) return "";
    try {
      return pngDataUrl(this.host, image);
    } catch {
      // A canvas tainted by another origin, or none with a 2-D context.
      return "";
    }
  }

  private loadImage(entry: TextureEntry): void {
    const src = entry.src;
    this.host.loadImage(src, (image) => {
      if (this.entries.get(entry.id) !== entry || entry.src !== src) return;
      if (!image) {
        this.settle(entry, FAILED);
        return;
      }
      entry.image = image;
      entry.width = image.width;
      entry.height = image.height;
      entry.pixels = undefined;
      this.invalidate(entry);
      this.settle(entry, LOADED);
    });
  }

  private drawn(entry: TextureEntry, picture: GeneratedImage | undefined): void {
    if (this.entries.get(entry.id) !== entry) return;
    if (!picture) {
      this.warn("no texture generator produced", entry.id);
      this.settle(entry, FAILED);
      return;
    }
    try {
      const { canvas, pixels } = paintGenerated(this.host, picture);
      entry.image = canvas;
      entry.pixels = pixels;
      entry.width = picture.width;
      entry.height = picture.height;
      entry.src = canvasDataUrl(canvas) || entry.src;
      this.invalidate(entry);
      this.settle(entry, LOADED);
    } catch (error) {
      this.warn("generated texture could not be painted:", entry.id, error);
      this.settle(entry, FAILED);
    }
  }

  private settle(entry: TextureEntry, state: TextureState): void {
    entry.state = state;
    const waiters = entry.waiters;
    entry.waiters = [];
    for (const waiter of waiters) waiter(state);
    if (!this.anyLoading()) for (const listener of [...this.allLoadedListeners]) listener();
  }

  private anyLoading(): boolean {
    for (const entry of this.entries.values()) if (entry.state === LOADING) return true;
    return false;
  }

  /** Called now when nothing is loading, and every time nothing is loading any more; answers the unsubscription. */
  whenAllLoaded(callback: () => void): () => void {
    this.allLoadedListeners.add(callback);
    if (!this.anyLoading()) callback();
    return () => this.allLoadedListeners.delete(callback);
  }

  /** Called once every listed entry that is loading has finished (loaded or failed). */
  waitFor(ids: readonly string[], callback: () => void): void {
    const loading = ids.map((id) => this.entries.get(id)).filter((e): e is TextureEntry => e !== undefined && e.state === LOADING);
    let left = loading.length;
    if (left === 0) {
      callback();
      return;
    }
    for (const entry of loading) {
      entry.waiters.push(() => {
        left -= 1;
        if (left === 0) callback();
      });
    }
  }

  // ---- copies for the renderers ----

  buildPixelCopies(): void {
    for (const entry of this.entries.values()) {
      if (entry.state !== LOADED || !entry.image || entry.pixels) continue;
      try {
        entry.pixels = imagePixels(this.host, entry.image);
      } catch (error) {
        this.warn("texture pixels could not be read:", entry.id, error);
      }
    }
  }

  pixels(id: string): TexturePixels | undefined {
    return this.entries.get(id)?.pixels;
  }

  gpuCopy<T>(holder: GpuTextureHolder, slot: number): T | undefined {
    return this.copies.get(holder)?.get(slot) as T | undefined;
  }

  setGpuCopy(holder: GpuTextureHolder, slot: number, copy: unknown): void {
    let copies = this.copies.get(holder);
    if (!copies) {
      copies = new Map();
      this.copies.set(holder, copies);
      this.holders.add(new WeakRef(holder));
    }
    const previous = copies.get(slot);
    if (previous !== undefined && previous !== copy) holder.freeTextureCopy(previous);
    copies.set(slot, copy);
  }

  /** Deletes the slot's GPU copy in every renderer. */
  private invalidate(entry: TextureEntry): void {
    for (const ref of [...this.holders]) {
      const holder = ref.deref();
      if (!holder) {
        this.holders.delete(ref);
        continue;
      }
      const copies = this.copies.get(holder);
      const copy = copies?.get(entry.slot);
      if (copy !== undefined) {
        copies!.delete(entry.slot);
        holder.freeTextureCopy(copy);
      }
    }
  }

  /** Frees every GPU copy of a renderer that is going away. */
  releaseHolder(holder: GpuTextureHolder): void {
    const copies = this.copies.get(holder);
    if (copies) for (const copy of copies.values()) holder.freeTextureCopy(copy);
    this.copies.delete(holder);
    for (const ref of [...this.holders]) if (ref.deref() === holder || ref.deref() === undefined) this.holders.delete(ref);
  }

  // ---- statistics ----

  textureInfos(): TextureInfo[] {
    return [...this.entries.values()].map((e) => ({
      id: e.id,
      ...(e.width === undefined ? {} : { width: e.width }),
      ...(e.height === undefined ? {} : { height: e.height }),
      builtIn: e.builtIn,
      src: e.src,
    }));
  }

  drawingPlace(): DrawingPlace {
    return this.drawing.place();
  }

  drawingStatistics(): string[] {
    return this.drawing.statistics();
  }
}

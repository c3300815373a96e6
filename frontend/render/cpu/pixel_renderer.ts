// The base of the renderers that draw into a pixel buffer and put it on a 2-D canvas.
import { Renderer } from "../scene/renderer";
import type { TextureSource } from "../scene/texture_source";
import { PixelBuffer } from "./pixel_buffer";

export abstract class PixelRenderer extends Renderer {
  /** The pixels of the last frame. */
  buffer: PixelBuffer | undefined;
  private context: CanvasRenderingContext2D | null | undefined;
  private imageData: ImageData | undefined;

  override async initialize(canvas: HTMLCanvasElement): Promise<boolean> {
    this.canvas = canvas;
    this.textureStore?.buildPixelCopies();
    return true;
  }

  /** Textures that finish loading later get their pixel copies then. */
  private unsubscribeTextures: (() => void) | undefined;

  override setTextureStore(store: TextureSource | undefined): void {
    if (store === this.textureStore) return;
    this.unsubscribeTextures?.();
    super.setTextureStore(store);
    store?.buildPixelCopies();
    this.unsubscribeTextures = store?.whenAllLoaded?.(() => store.buildPixelCopies());
  }

  override uploadTextures(): void {
    this.textureStore?.buildPixelCopies();
  }

  protected canvasContext(): CanvasRenderingContext2D | null {
    if (this.context === undefined && this.canvas) this.context = this.canvas.getContext("2d");
    return this.context ?? null;
  }

  /** A buffer of the canvas size, over the canvas's image data when there is a 2-D context. */
  protected frameBuffer(): PixelBuffer {
    const width = Math.max(1, this.canvas?.width ?? 1);
    const height = Math.max(1, this.canvas?.height ?? 1);
    if (this.buffer && this.buffer.width === width && this.buffer.height === height) return this.buffer;
    const context = this.canvasContext();
    this.imageData = context?.createImageData(width, height);
    this.buffer = new PixelBuffer(width, height, this.imageData?.data);
    this.sizeChanged(this.buffer);
    return this.buffer;
  }

  protected sizeChanged(_buffer: PixelBuffer): void {}

  /** Puts the pixel buffer on the canvas. */
  protected present(): void {
    if (this.imageData) this.canvasContext()?.putImageData(this.imageData, 0, 0);
  }

  override destroy(): void {
    this.unsubscribeTextures?.();
    this.unsubscribeTextures = undefined;
    this.buffer = undefined;
    this.imageData = undefined;
    this.context = undefined;
    super.destroy();
  }
}

// What the renderers need of the texture store: pixel copies for the CPU back ends
// and the list of known textures for the statistics.

/** RGBA bytes, rows from the top. */
export interface TexturePixels {
  readonly width: number;
  readonly height: number;
  readonly data: Uint8Array | Uint8ClampedArray;
}

export interface TextureInfo {
  id: string;
  width?: number;
  height?: number;
  /** A file of the texture folder or a generated texture. */
  builtIn: boolean;
  src?: string;
}

export interface TextureSource {
  /** Makes a pixel copy of every loaded texture that has none. */
  buildPixelCopies(): void;
  pixels(id: string): TexturePixels | undefined;
  textureInfos(): TextureInfo[];
  /** "worker" when textures are drawn off the main thread, else "main". */
  drawingPlace?(): "worker" | "main";
  /** Diagnostic lines of the texture drawing. */
  drawingStatistics?(): string[];
  /** Calls back now when nothing is loading, and every time loading ends; answers the unsubscription. */
  whenAllLoaded?(callback: () => void): () => void;
}

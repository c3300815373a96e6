// A shadow map's render target: a framebuffer with an RGBA8 colour texture
// (linear filtering) holding the packed depth and a depth texture (24-bit and
// nearest on a WebGL 2 context, where depth textures are core and sized).
import { isWebGl2 } from "./capabilities";

export interface ShadowTargetLog {
  log(...values: unknown[]): void;
  error(...values: unknown[]): void;
}

export class ShadowTarget {
  private constructor(
    private readonly gl: WebGLRenderingContext,
    readonly size: number,
    readonly framebuffer: WebGLFramebuffer,
    readonly color: WebGLTexture,
    private readonly depth: WebGLTexture,
  ) {}

  /** None when depth textures are missing or the framebuffer is incomplete (both logged). */
  static create(gl: WebGLRenderingContext, size: number, log: ShadowTargetLog): ShadowTarget | undefined {
    const made: { framebuffer?: WebGLFramebuffer | null; color?: WebGLTexture | null; depth?: WebGLTexture | null } = {};
    const clean = () => {
      if (made.framebuffer) gl.deleteFramebuffer(made.framebuffer);
      if (made.color) gl.deleteTexture(made.color);
      if (made.depth) gl.deleteTexture(made.depth);
    };
    try {
      const webgl2 = isWebGl2(gl);
      if (!webgl2 && !gl.getExtension("WEBGL_depth_texture")) throw new Error("WEBGL_depth_texture is not available");
      const texture = (internalFormat: number, format: number, type: number, filter: number) => {
        const t = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, t);
        gl.texImage2D(gl.TEXTURE_2D, 0, internalFormat, size, size, 0, format, type, null);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, filter);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, filter);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        return t;
      };
      made.color = texture(gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, gl.LINEAR);
      made.depth = webgl2
        ? texture(gl.DEPTH_COMPONENT24, gl.DEPTH_COMPONENT, gl.UNSIGNED_INT, gl.NEAREST)
        : texture(gl.DEPTH_COMPONENT, gl.DEPTH_COMPONENT, gl.UNSIGNED_INT, gl.LINEAR);
      made.framebuffer = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, made.framebuffer);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, made.color, 0);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.TEXTURE_2D, made.depth, 0);
      const status = gl.checkFramebufferStatus(gl.FRAMEBUFFER);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.bindTexture(gl.TEXTURE_2D, null);
      if (status !== gl.FRAMEBUFFER_COMPLETE) {
        log.error("The created frame buffer is invalid: " + status);
        clean();
        return undefined;
      }
      if (!made.framebuffer || !made.color || !made.depth) throw new Error("no framebuffer or texture");
      return new ShadowTarget(gl, size, made.framebuffer, made.color, made.depth);
    } catch (error) {
      log.error("Failed to create framebuffer for shadow map", error);
      clean();
      return undefined;
    }
  }

  destroy(): void {
    this.gl.deleteFramebuffer(this.framebuffer);
    this.gl.deleteTexture(this.color);
    this.gl.deleteTexture(this.depth);
  }
}

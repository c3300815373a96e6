// The multisampled frame of a WebGL 2 context whose canvas has no antialiasing
// of its own: colour and depth renderbuffers of up to 4 samples at the canvas
// size, resolved into the canvas after the frame. Frames drawn straight into
// the canvas skip the multisampled raster (the lighter frames while the camera
// moves).

export interface MultisampleLog {
  error(...values: unknown[]): void;
}

export class MultisampleTarget {
  private constructor(
    private readonly gl: WebGL2RenderingContext,
    readonly width: number,
    readonly height: number,
    readonly framebuffer: WebGLFramebuffer,
    private readonly renderbuffers: readonly WebGLRenderbuffer[],
  ) {}

  /** None when the context offers no samples or the framebuffer is incomplete (logged). */
  static create(gl: WebGL2RenderingContext, width: number, height: number, log: MultisampleLog): MultisampleTarget | undefined {
    const samples = Math.min(4, Number(gl.getParameter(gl.MAX_SAMPLES)) || 0);
    if (samples < 2) return undefined;
    const framebuffer = gl.createFramebuffer();
    const color = gl.createRenderbuffer();
    const depth = gl.createRenderbuffer();
    const clean = () => {
      gl.deleteFramebuffer(framebuffer);
      gl.deleteRenderbuffer(color);
      gl.deleteRenderbuffer(depth);
    };
    if (!framebuffer || !color || !depth) {
      clean();
      return undefined;
    }
    gl.bindRenderbuffer(gl.RENDERBUFFER, color);
    gl.renderbufferStorageMultisample(gl.RENDERBUFFER, samples, gl.RGBA8, width, height);
    gl.bindRenderbuffer(gl.RENDERBUFFER, depth);
    gl.renderbufferStorageMultisample(gl.RENDERBUFFER, samples, gl.DEPTH_COMPONENT24, width, height);
    gl.bindRenderbuffer(gl.RENDERBUFFER, null);
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, color);
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, depth);
    const status = gl.checkFramebufferStatus(gl.FRAMEBUFFER);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    if (status !== gl.FRAMEBUFFER_COMPLETE) {
      log.error("The multisampled frame buffer is invalid: " + status);
      clean();
      return undefined;
    }
    return new MultisampleTarget(gl, width, height, framebuffer, [color, depth]);
  }

  /** Resolves the samples into the canvas's own framebuffer. */
  resolve(): void {
    const gl = this.gl;
    gl.bindFramebuffer(gl.READ_FRAMEBUFFER, this.framebuffer);
    gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
    gl.blitFramebuffer(0, 0, this.width, this.height, 0, 0, this.width, this.height, gl.COLOR_BUFFER_BIT, gl.NEAREST);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  }

  destroy(): void {
    this.gl.deleteFramebuffer(this.framebuffer);
    for (const buffer of this.renderbuffers) this.gl.deleteRenderbuffer(buffer);
  }
}

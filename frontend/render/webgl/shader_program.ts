// One linked WebGL program with its attribute and uniform locations. Building
// logs what fails; looking up a uniform the compiler stripped warns with its
// stage, and setting a uniform the program does not have warns once. On a
// WebGL 2 context the sources are compiled as GLSL ES 3.00.
import { isWebGl2 } from "./capabilities";
import { toGlslEs3 } from "./glsl_es3";

export interface ProgramLog {
  error(...values: unknown[]): void;
  warn(...values: unknown[]): void;
}

export interface ProgramSource {
  vertex: string;
  fragment: string;
  attributes: readonly string[];
  vertexUniforms: readonly string[];
  fragmentUniforms: readonly string[];
}

function compile(gl: WebGLRenderingContext, type: number, source: string, log: ProgramLog): WebGLShader | null {
  const shader = gl.createShader(type);
  if (!shader) return null;
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS) && !gl.isContextLost()) {
    log.error("Shader could not be compiled : ", gl.getShaderInfoLog(shader));
    gl.deleteShader(shader);
    return null;
  }
  return shader;
}

export class ShaderProgram {
  readonly attributes = new Map<string, number>();
  private readonly uniforms = new Map<string, WebGLUniformLocation>();
  private readonly warned = new Set<string>();

  private constructor(
    private readonly gl: WebGLRenderingContext,
    readonly program: WebGLProgram,
    private readonly log: ProgramLog,
  ) {}

  /** Compiles and links; none when a stage does not compile or the program does not link. */
  static build(gl: WebGLRenderingContext, source: ProgramSource, log: ProgramLog): ShaderProgram | null {
    const webgl2 = isWebGl2(gl);
    const vertex = webgl2 ? toGlslEs3(source.vertex, "vertex") : source.vertex;
    const fragment = webgl2 ? toGlslEs3(source.fragment, "fragment") : source.fragment;
    const shaders = [compile(gl, gl.VERTEX_SHADER, vertex, log), compile(gl, gl.FRAGMENT_SHADER, fragment, log)];
    const program = gl.createProgram();
    if (!program) return null;
    shaders.forEach((shader, index) => {
      if (shader) gl.attachShader(program, shader);
      else log.warn("linkProgram: skipping null shader at index", index);
    });
    gl.bindAttribLocation(program, 0, source.attributes[0] ?? "aVertexPosition");
    gl.linkProgram(program);
    for (const shader of shaders) if (shader) gl.deleteShader(shader);
    if (shaders.includes(null) || !gl.getProgramParameter(program, gl.LINK_STATUS)) {
      if (!shaders.includes(null)) log.error("shaders not linked ", gl.getProgramInfoLog(program));
      gl.deleteProgram(program);
      return null;
    }
    const built = new ShaderProgram(gl, program, log);
    for (const name of source.attributes) built.attributes.set(name, gl.getAttribLocation(program, name));
    const lookUp = (stage: string, names: readonly string[]) => {
      for (const name of names) {
        if (built.uniforms.has(name)) continue;
        const location = gl.getUniformLocation(program, name);
        if (location) built.uniforms.set(name, location);
        else log.warn(`${stage} uniform "${name}" not defined or used. NOTE Unused uniforms are stripped.`);
      }
    };
    lookUp("Vertex", source.vertexUniforms);
    lookUp("Fragment", source.fragmentUniforms);
    return built;
  }

  has(name: string): boolean {
    return this.uniforms.has(name);
  }

  private location(name: string): WebGLUniformLocation | undefined {
    const location = this.uniforms.get(name);
    if (!location && !this.warned.has(name)) {
      this.warned.add(name);
      this.log.warn(`"${name}" used but not defined`);
    }
    return location;
  }

  use(): void {
    this.gl.useProgram(this.program);
  }

  int(name: string, value: number): void {
    const l = this.location(name);
    if (l) this.gl.uniform1i(l, value);
  }

  float(name: string, value: number): void {
    const l = this.location(name);
    if (l) this.gl.uniform1f(l, value);
  }

  vec2(name: string, x: number, y: number): void {
    const l = this.location(name);
    if (l) this.gl.uniform2f(l, x, y);
  }

  vec3(name: string, x: number, y: number, z: number): void {
    const l = this.location(name);
    if (l) this.gl.uniform3f(l, x, y, z);
  }

  vec4(name: string, x: number, y: number, z: number, w: number): void {
    const l = this.location(name);
    if (l) this.gl.uniform4f(l, x, y, z, w);
  }

  vec4Array(name: string, values: Float32Array): void {
    const l = this.location(name);
    if (l) this.gl.uniform4fv(l, values);
  }

  mat4(name: string, values: Float32Array): void {
    const l = this.location(name);
    if (l) this.gl.uniformMatrix4fv(l, false, values);
  }

  destroy(): void {
    this.gl.deleteProgram(this.program);
  }
}

// Building every program of the WebGL renderer for the requested shading terms,
// dropping terms one at a time until the programs link: the spot shadow, then
// fog, then half the spot lights (until none are left), then environment
// reflections.
import type { ShadingFlags } from "../shading/glsl_library";
import { MATERIAL_PROGRAM_NAMES, type MaterialProgramName } from "../shading/glsl_materials";
import { materialProgramSource, standardProgramSource, type StandardProgramName } from "./program_sources";
import { ShaderProgram, type ProgramLog } from "./shader_program";

export interface ProgramSet {
  standard: Partial<Record<StandardProgramName, ShaderProgram>>;
  materials: Partial<Record<MaterialProgramName, ShaderProgram>>;
  /** The terms the programs were built with. */
  flags: ShadingFlags;
}

const LINK_FAILURES: Record<MaterialProgramName, string> = {
  water: "Failed to link enhanced water material program",
  wood: "Failed to link wood material program",
  fire: "Failed to link billboard material program",
  smoke: "Failed to link billboard material program",
};

function buildOnce(gl: WebGLRenderingContext, flags: ShadingFlags, withShadowPrograms: boolean, log: ProgramLog): ProgramSet {
  const standard: ProgramSet["standard"] = {};
  const names: StandardProgramName[] = ["lit", "textured", "line", "plain", "plainTextured"];
  if (withShadowPrograms) names.push("depth", "depthTextured");
  for (const name of names) {
    const program = ShaderProgram.build(gl, standardProgramSource(name, flags), log);
    if (program) standard[name] = program;
  }
  const materials: ProgramSet["materials"] = {};
  for (const name of MATERIAL_PROGRAM_NAMES) {
    try {
      const program = ShaderProgram.build(gl, materialProgramSource(name, flags), log);
      if (!program) throw new Error(LINK_FAILURES[name]);
      materials[name] = program;
    } catch (error) {
      log.error(`Failed to create special material program: ${name}`, error);
    }
  }
  return { standard, materials, flags };
}

function complete(set: ProgramSet): boolean {
  return set.standard.lit !== undefined && set.standard.textured !== undefined && set.standard.line !== undefined && MATERIAL_PROGRAM_NAMES.every((n) => set.materials[n]);
}

export function freeProgramSet(set: ProgramSet): void {
  for (const program of Object.values(set.standard)) program.destroy();
  for (const program of Object.values(set.materials)) program.destroy();
}

/** The next weaker terms and the warning that says so, or none when nothing is left to drop. */
export function dropOneTerm(flags: ShadingFlags): { flags: ShadingFlags; warning: string } | undefined {
  if (flags.spotShadow) return { flags: { ...flags, spotShadow: false }, warning: "shaders did not link with a moving-light shadow; dropping it" };
  if (flags.fog) return { flags: { ...flags, fog: false }, warning: "shaders did not link; dropping fog" };
  if (flags.spotLights > 0) {
    const spotLights = Math.floor(flags.spotLights / 2);
    return { flags: { ...flags, spotLights }, warning: `shaders did not link; retrying with ${spotLights} spot lights` };
  }
  if (flags.environment) return { flags: { ...flags, environment: false, environmentLod: false }, warning: "shaders did not link; dropping environment reflections" };
  return undefined;
}

/** Builds the programs, weakening the terms until they link; keeps what there is when nothing is left to drop. */
export function buildProgramSet(
  gl: WebGLRenderingContext,
  requested: ShadingFlags,
  withShadowPrograms: boolean,
  rendererName: string,
  log: ProgramLog,
): ProgramSet {
  let flags = requested;
  for (;;) {
    const set = buildOnce(gl, flags, withShadowPrograms, log);
    if (complete(set) || gl.isContextLost()) return set;
    const weaker = dropOneTerm(flags);
    if (!weaker) return set;
    freeProgramSet(set);
    log.warn(`[${rendererName}] ${weaker.warning}`);
    flags = weaker.flags;
  }
}

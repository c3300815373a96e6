import { describe, expect, it, vi } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { cameraState } from "../scene/camera";
import { effectiveFeatures, DEFAULT_FEATURES } from "../scene/render_features";
import { LINES, RenderMesh, TEXTURED, TRIANGLES } from "../scene/render_mesh";
import { NO_FEATURES, type ShadingFlags } from "../shading/glsl_library";
import { CHUNK_VERTEX_LIMIT, MISSING_COLOR, packBuffers } from "./batching";
import { capabilitiesOf } from "./capabilities";
import { buildProgramSet } from "./program_set";
import { farToNear, SORT_LIMIT, transparentDrawing, trianglesFarToNear } from "./transparency";
import { Box3 } from "../../platform/core/box";

/** A strip of separate triangles, three vertices each. */
function triangleSoup(triangles: number, mode = 0): RenderMesh {
  const mesh = new RenderMesh(TRIANGLES, mode === 1 ? TEXTURED : 0);
  for (let t = 0; t < triangles; t++) {
    const a = mesh.addVertex(t, 0, 0);
    const b = mesh.addVertex(t + 1, 0, 0);
    const c = mesh.addVertex(t, 1, 0);
    mesh.addTriangle(a, b, c);
  }
  return mesh;
}

describe("batching into 16-bit buffers", () => {
  it("cuts a buffer of 200,000 vertices into chunks of whole triangles with fewer than 63,997 distinct vertices", () => {
    const mesh = triangleSoup(66_667);
    expect(mesh.vertexCount).toBeGreaterThanOrEqual(200_000);
    const { lit } = packBuffers([{ mesh, castsShadow: true }], () => false);
    expect(lit.length).toBe(4);
    let triangles = 0;
    for (const batch of lit) {
      expect(batch.vertexCount).toBeLessThan(CHUNK_VERTEX_LIMIT + 3);
      expect(batch.indices.length % 3).toBe(0);
      expect(Math.max(...batch.indices)).toBe(batch.vertexCount - 1);
      for (let i = 0; i < batch.indices.length; i += 3) {
        const x = batch.positions[batch.indices[i]! * 3]!;
        expect([batch.positions[batch.indices[i + 1]! * 3], batch.positions[batch.indices[i + 2]! * 3]]).toEqual([x + 1, x]);
      }
      triangles += batch.indices.length / 3;
    }
    expect(triangles).toBe(66_667);
  });

  it("packs consecutive buffers below 64,000 vertices, shadow casters first, and colours uncoloured vertices pink", () => {
    const a = triangleSoup(10_000);
    const b = triangleSoup(10_000);
    b.noShadow = true;
    const c = triangleSoup(12_000);
    const d = new RenderMesh(LINES);
    d.addLine(d.addVertex(0, 0, 0), d.addColoredVertex(1, 0, 0, { r: 0, g: 0, b: 0, a: 1 }));
    const packed = packBuffers(
      [a, b, c, d].map((mesh) => ({ mesh, castsShadow: !mesh.noShadow })),
      () => false,
    );
    expect(packed.lit.map((x) => [x.vertexCount, x.castsShadow])).toEqual([
      [30_000, true],
      [36_000, true],
      [30_000, false],
    ]);
    expect(packed.shadowCasting).toEqual({ lines: 1, lit: 2, textured: 0 });
    expect([...packed.lines[0]!.colors.subarray(0, 4)]).toEqual([...MISSING_COLOR].map((v) => Math.fround(v)));
  });

  it("keeps triangles whose first corner's texture is ready in the textured batch and moves the others", () => {
    const mesh = triangleSoup(4, 1);
    ["brick", "missing", "brick", "wood"].forEach((id, t) => {
      for (let k = 0; k < 3; k++) mesh.setTexture(t * 3 + k, 0, 0, id);
    });
    const packed = packBuffers([{ mesh, castsShadow: true }], (id) => id !== "missing");
    expect(packed.textured[0]!.runs).toEqual([
      { texture: "brick", firstIndex: 0, indexCount: 6 },
      { texture: "wood", firstIndex: 6, indexCount: 3 },
    ]);
    expect(packed.lit[0]!.indices.length).toBe(3);
  });
});

describe("WebGL capabilities", () => {
  it.each([
    [40, 2],
    [4096, 8],
    [0, 0],
    [20, 0],
  ])("%d fragment uniform vectors give %d spot lights", (vectors, lights) => {
    expect(capabilitiesOf({ depthTexture: true, fragmentUniformVectors: vectors, varyingVectors: 16, textureLod: false, maxTextureSize: 4096 }).maxDynamicLights).toBe(lights);
  });

  it("requesting 8 dynamic lights with 40 uniform vectors gives 2 and says so; no depth textures drop the shadows", () => {
    const warn = vi.fn();
    const capabilities = capabilitiesOf({ depthTexture: false, fragmentUniformVectors: 40, varyingVectors: 8, textureLod: false, maxTextureSize: 4096 });
    const features = effectiveFeatures(DEFAULT_FEATURES, { dynamicLights: 8, directionalShadow: true, fog: true }, capabilities, "WebGlRenderer", warn);
    expect([features.dynamicLights, features.directionalShadow, features.fog]).toEqual([2, false, false]);
    expect(warn.mock.calls.map((c) => c[0])).toEqual([
      "[WebGlRenderer] capability 'directionalShadow' requested but not supported by this backend; disabled.",
      "[WebGlRenderer] capability 'fog' requested but not supported by this backend; disabled.",
      "[WebGlRenderer] capability 'dynamicLights' requested 8 but this backend can do 2.",
    ]);
  });
});

/** A WebGL stand-in whose programs fail to link while a source contains one of the marks. */
function linkingContext(failWhile: (source: string) => boolean) {
  let sources: string[] = [];
  const gl = {
    VERTEX_SHADER: 1,
    FRAGMENT_SHADER: 2,
    COMPILE_STATUS: 3,
    LINK_STATUS: 4,
    createShader: () => ({}),
    shaderSource: (_: unknown, source: string) => sources.push(source),
    compileShader: () => undefined,
    getShaderParameter: () => true,
    createProgram: () => ({}),
    attachShader: () => undefined,
    bindAttribLocation: () => undefined,
    linkProgram: () => undefined,
    getProgramParameter: () => {
      const ok = !sources.some(failWhile);
      sources = [];
      return ok;
    },
    getProgramInfoLog: () => "too many uniforms",
    deleteShader: () => undefined,
    deleteProgram: () => undefined,
    getAttribLocation: () => 0,
    getUniformLocation: () => ({}),
    isContextLost: () => false,
  };
  return gl as unknown as WebGLRenderingContext;
}

describe("program building with fall-back", () => {
  const full: ShadingFlags = { ...NO_FEATURES, spotLights: 8, spotShadow: true, coneShadow: true, fog: true, environment: true, environmentLod: true };

  it("drops the spot shadow, fog, half the spot lights in turn and then reflections until the programs link", () => {
    const log = { error: vi.fn(), warn: vi.fn() };
    const set = buildProgramSet(linkingContext((s) => s.includes("#define ENVIRONMENT")), full, true, "WebGlRenderer", log);
    expect(log.warn.mock.calls.map((c) => c[0])).toEqual([
      "[WebGlRenderer] shaders did not link with a moving-light shadow; dropping it",
      "[WebGlRenderer] shaders did not link; dropping fog",
      "[WebGlRenderer] shaders did not link; retrying with 4 spot lights",
      "[WebGlRenderer] shaders did not link; retrying with 2 spot lights",
      "[WebGlRenderer] shaders did not link; retrying with 1 spot lights",
      "[WebGlRenderer] shaders did not link; retrying with 0 spot lights",
      "[WebGlRenderer] shaders did not link; dropping environment reflections",
    ]);
    expect(set.flags).toMatchObject({ spotShadow: false, fog: false, spotLights: 0, environment: false });
    expect(Object.keys(set.materials)).toEqual(["water", "wood", "fire", "smoke"]);
    expect(log.error).toHaveBeenCalledWith("shaders not linked ", "too many uniforms");
  });

  it("stops at the first set that links and keeps a failing material program out", () => {
    const log = { error: vi.fn(), warn: vi.fn() };
    const set = buildProgramSet(linkingContext((s) => s.includes("uFlickerSpeed")), NO_FEATURES, false, "WebGlRenderer", log);
    expect(Object.keys(set.materials)).toEqual(["water", "wood", "smoke"]);
    expect(log.error).toHaveBeenCalledWith("Failed to create special material program: fire", new Error("Failed to link billboard material program"));
    expect(set.standard.depth).toBeUndefined();
  });
});

describe("transparent pass", () => {
  const camera = cameraState(
    { position: new Vec3(0, 0, 100), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) },
    { width: 100, height: 100, orthographic: false, zoom: 1, fieldOfView: 45 },
    Box3.of([new Vec3(-50, -50, -50), new Vec3(50, 50, 50)]),
  );

  it("draws a layer buffer of more than 60,000 indices from its cache unsorted and sorts an instance's only up to 60,000", () => {
    const big = triangleSoup(23_334);
    const small = triangleSoup(20_000);
    expect(big.indexCount).toBeGreaterThan(SORT_LIMIT);
    expect([
      transparentDrawing({ mesh: big, model: undefined, fromLayer: true }),
      transparentDrawing({ mesh: big, model: new Mat4(), fromLayer: false }),
      transparentDrawing({ mesh: small, model: new Mat4(), fromLayer: false }),
      transparentDrawing({ mesh: small, model: undefined, fromLayer: true }),
    ]).toEqual(["cached", "unsorted", "sorted", "sorted"]);
  });

  it("orders buffers and triangles far to near from the eye", () => {
    const at = (z: number) => {
      const mesh = new RenderMesh();
      mesh.addTriangle(mesh.addVertex(0, 0, z), mesh.addVertex(1, 0, z), mesh.addVertex(0, 1, z));
      return mesh;
    };
    const near = { mesh: at(40), model: undefined, fromLayer: true };
    const far = { mesh: at(-40), model: undefined, fromLayer: true };
    const moved = { mesh: at(40), model: Mat4.translation(0, 0, -90), fromLayer: false };
    expect(farToNear([near, far, moved], camera)).toEqual([moved, far, near]);
    const both = at(10);
    both.append(at(-10));
    expect(trianglesFarToNear(both, undefined, camera)).toEqual([3, 0]);
  });
});

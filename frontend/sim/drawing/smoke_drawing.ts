// The smoke puffs and crash fires of running trains, drawn as instances of
// pre-built looks: a unit puff (stacked crossed quads) per exhaust colour and
// per opacity level (12), and flames and fire smoke per level, so that a
// frame only places instances.
import { Mat4 } from "../../platform/core/mat4";
import type { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";
import { RenderGroup, type RenderObject } from "../../render/scene/render_object";
import type { Exhaust } from "../vehicles/chassis";
import type { RunningTrain } from "../trains/running_train";
import { OPACITY_LEVELS, opacityLevel, puffLook, SMOKE_COLOURS } from "../trains/smoke";

const FLAME: readonly [number, number, number] = [1, 0.55, 0.12];
const FIRE_SMOKE: readonly [number, number, number] = [0.18, 0.17, 0.16];
const QUADS = 3;

/** A unit blob of crossed quads (half-size 0.5) about the origin, in one colour. */
function unitPuff(rgb: readonly [number, number, number], opacity: number, emission: number): RenderObject {
  const mesh = new RenderMesh(TRIANGLES);
  const color: Rgba = { r: rgb[0], g: rgb[1], b: rgb[2], a: opacity };
  for (let k = 0; k < QUADS; k++) {
    const angle = (k * Math.PI) / QUADS;
    const c = 0.5 * Math.cos(angle);
    const s = 0.5 * Math.sin(angle);
    const corners: [number, number, number][] = [[-c, -s, -0.5], [c, s, -0.5], [c, s, 0.5], [-c, -s, 0.5]];
    const ids = corners.map(([x, y, z]) => {
      const id = mesh.addColoredVertex(x, y, z, color, 0, 1, emission);
      mesh.setNormal(id, -s, c, 0);
      return id;
    });
    mesh.addTriangle(ids[0]!, ids[1]!, ids[2]!);
    mesh.addTriangle(ids[0]!, ids[2]!, ids[3]!);
    mesh.addTriangle(ids[0]!, ids[2]!, ids[1]!);
    mesh.addTriangle(ids[0]!, ids[3]!, ids[2]!);
  }
  return new RenderGroup([mesh]);
}

/** The opacity of level i: the middle of its band. */
const levelOpacity = (level: number) => 1 - (level + 0.5) / OPACITY_LEVELS;

export class SmokeLooks {
  private readonly looks = new Map<string, RenderObject[]>();

  private levels(key: string, rgb: readonly [number, number, number], emission: number): RenderObject[] {
    let levels = this.looks.get(key);
    if (levels === undefined) {
      levels = Array.from({ length: OPACITY_LEVELS }, (_, level) => unitPuff(rgb, levelOpacity(level), emission));
      this.looks.set(key, levels);
    }
    return levels;
  }

  puff(exhaust: Exhaust, level: number): RenderObject {
    return this.levels(exhaust, SMOKE_COLOURS[exhaust], 0)[level]!;
  }

  flame(level: number): RenderObject {
    return this.levels("flame", FLAME, 1)[level]!;
  }

  fireSmoke(level: number): RenderObject {
    return this.levels("fireSmoke", FIRE_SMOKE, 0)[level]!;
  }
}

export interface PlacedLook {
  object: RenderObject;
  transform: Mat4;
}

function placed(object: RenderObject, centre: Vec3, size: number): PlacedLook {
  return { object, transform: Mat4.translation(centre.x, centre.y, centre.z).multiply(scaleMatrix(size)) };
}

/** Every visible puff and fire of the trains, as placed looks. */
export function smokeAndFire(trains: readonly RunningTrain[], looks: SmokeLooks): PlacedLook[] {
  const out: PlacedLook[] = [];
  for (const train of trains) {
    const up = train.pose.up;
    for (const emitter of [...train.smoke.values(), ...train.fadingSmoke]) {
      for (const puff of emitter.puffs) {
        const look = puffLook(puff, up);
        if (look.opacity > 0) out.push(placed(looks.puff(emitter.exhaust, look.level), look.centre, look.size));
      }
    }
    const fire = train.crashFire;
    if (fire === undefined) continue;
    const flames = fire.flames();
    if (flames.level > 0) out.push(placed(looks.flame(opacityLevel(flames.level)), fire.position.addScaled(up, flames.scale / 2), flames.scale));
    const smoke = fire.smoke();
    if (smoke.level > 0) out.push(placed(looks.fireSmoke(opacityLevel(smoke.level)), fire.position.addScaled(up, smoke.rise + smoke.scale / 2), smoke.scale));
  }
  return out;
}

// The shipped track-system libraries read from the front end's assets, and a
// small plan for laying pieces of them connector to connector in tests and
// benchmarks.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext, type ElementContext } from "../../document/elements/element_context";
import type { PlanElement } from "../../document/elements/plan_element";
import { ModuleRegistry } from "../library/module_registry";
import { joinFreeEnds } from "../placed/joining";
import { RefExt } from "../placed/ref_ext";
import { trackRegistry } from "./track_registry";

const ASSETS = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "assets");

export async function shippedRegistry(): Promise<ModuleRegistry> {
  const registry = new ModuleRegistry(
    { fetchAsset: async (path) => new Uint8Array(readFileSync(join(ASSETS, path))) },
    trackRegistry(),
  );
  await registry.start();
  return registry;
}

/** A plan of placed pieces with its own element context. */
export class TrackPlan {
  readonly pieces: RefExt[] = [];
  readonly context: ElementContext;
  private readonly byId = new Map<string, PlanElement>();
  private nextId = 1;

  constructor(readonly modules: ModuleRegistry) {
    this.context = createElementContext({ findElement: (id) => this.byId.get(id), data: new Map([["modules", modules]]) });
  }

  find = (id: string): PlanElement | undefined => this.byId.get(id);

  /** A new piece of the rail at a pose (id given in order). */
  place(moduleName: string, railName: string, pose: Pose = new Pose()): RefExt {
    const piece = new RefExt();
    piece.id = String(this.nextId++);
    piece.context = this.context;
    piece.moduleName = moduleName;
    piece.railName = railName;
    piece.setPoseParts(pose);
    this.pieces.push(piece);
    this.byId.set(piece.id, piece);
    return piece;
  }

  /** Takes a piece out of the plan, as a delete does: its neighbours' connectors to it come loose. */
  remove(piece: RefExt): void {
    this.pieces.splice(this.pieces.indexOf(piece), 1);
    this.byId.delete(piece.id);
    for (const other of this.pieces) {
      for (const [name, to] of other.connections) if (to === piece.id) other.connections.delete(name);
    }
  }

  /** A new piece whose connector `entry` meets the world pose of another piece's connector. */
  attach(moduleName: string, railName: string, to: RefExt, at: string, entry = "c0"): RefExt {
    const target = to.connectorPose(at);
    const rail = this.modules.findRail(moduleName, railName);
    const local = rail?.connectors.get(entry);
    if (target === undefined || local === undefined) throw new Error(`cannot attach ${railName} at ${at}`);
    const angle = Math.atan2(-target.direction.y, -target.direction.x) - Math.atan2(local.direction.y, local.direction.x);
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    const p = local.position;
    const position = target.position.sub(new Vec3(c * p.x - s * p.y, s * p.x + c * p.y, p.z));
    return this.place(moduleName, railName, new Pose(position, new Vec3(c, s, 0)));
  }

  /**
   * A closed oval: `perSide` straights on each side, joined at both ends by
   * `curvesPerEnd` curves, every touching connector pair joined.
   */
  layOval(moduleName: string, straight: string, curve: string, perSide: number, curvesPerEnd: number): RefExt[] {
    const first = this.pieces.length;
    let last = this.place(moduleName, straight);
    const add = (rail: string) => (last = this.attach(moduleName, rail, last, "c1"));
    for (let i = 1; i < perSide; i++) add(straight);
    for (let i = 0; i < curvesPerEnd; i++) add(curve);
    for (let i = 0; i < perSide; i++) add(straight);
    for (let i = 0; i < curvesPerEnd; i++) add(curve);
    const laid = this.pieces.slice(first);
    joinFreeEnds(laid, laid, { amongThemselves: true });
    return laid;
  }
}

// What some settings mean where more than one part reads them: the move from
// `zoomOnScroll` to `wheelIn2d`, the flying style, the developer-only object
// alignment snap, and which computed solid meshes a saved document keeps.
import type { SettingsRegistry } from "./settings_registry";

/** A stored `zoomOnScroll` becomes `wheelIn2d` ("zooms" for true, "pans" for false) and is removed. */
export function migrateWheelSetting(registry: SettingsRegistry): void {
  if (!registry.isRegisteredAs("zoomOnScroll", "BOOLEAN") || !registry.isRegisteredAs("wheelIn2d", "SINGLESELECT")) return;
  const zoom = registry.getRawBoolean("zoomOnScroll");
  if (zoom === undefined) return;
  registry.setBoolean("zoomOnScroll", undefined);
  registry.setSingleSelect("wheelIn2d", zoom ? "zooms" : "pans");
}

export function wheelZoomsIn2d(registry: SettingsRegistry): boolean {
  return registry.getSingleSelect("wheelIn2d") === "zooms";
}

export function flyingStyle(registry: SettingsRegistry): "plane" | "drone" {
  return registry.getSingleSelect("flyingStyle") === "drone" ? "drone" : "plane";
}

/** The object alignment snap works only in development mode. */
export function snapsToObjectAlignment(registry: SettingsRegistry): boolean {
  return registry.getBoolean("devel") && registry.getBoolean("snapObjectAlignment");
}

export type SolidCachePolicy = "time" | "none" | "top" | "all";

/** Builds at least this slow are worth keeping under the policy "time". */
export const SLOW_BUILD_MS = 250;

export interface ComputedMesh {
  /** How long the last build took; none when unknown. */
  buildMs: number | undefined;
  topLevel: boolean;
  /** Under "time" with an unknown build time, whether the caller wants a top-level mesh kept. */
  keepTopLevelWhenUnknown: boolean;
}

/** Whether a saved document keeps a computed solid mesh: a save's own override wins, then `csgStoreCache`. */
export function keepsComputedMesh(registry: SettingsRegistry, override: SolidCachePolicy | undefined, mesh: ComputedMesh): boolean {
  let policy = override;
  if (policy === undefined) {
    if (!registry.isRegisteredAs("csgStoreCache", "SINGLESELECT")) return true;
    policy = registry.getSingleSelect("csgStoreCache") as SolidCachePolicy;
  }
  switch (policy) {
    case "all":
      return true;
    case "none":
      return false;
    case "top":
      return mesh.topLevel;
    case "time":
      return mesh.buildMs !== undefined ? mesh.buildMs >= SLOW_BUILD_MS : mesh.topLevel && mesh.keepTopLevelWhenUnknown;
  }
}

// How much the stored solid meshes add to a saved plan: the plan written as
// it would be saved and once without any `MeshCache`, both gzip-compressed
// when the platform has compression streams, else as raw byte counts.
import { hasCompressionStreams, runCompressionStream } from "../../platform/archive/compression_streams";
import type { WriteOptions } from "../elements/plan_element";
import { type PlanDocument, encodePlanDocument } from "./plan_document";

export interface MeshCacheCost {
  /** Bytes of the plan with its stored meshes. */
  withCache: number;
  /** Bytes of the plan without them. */
  withoutCache: number;
  /** Whether both counts are of the gzip-compressed texts. */
  compressed: boolean;
}

async function gzipSize(bytes: Uint8Array): Promise<number> {
  const packed = await runCompressionStream("gzip", true, bytes);
  if (!packed.ok) throw new Error("gzip stream failed");
  return packed.bytes.length;
}

/** The two sizes, or nothing (with a console line) when the plan could not be written or compressed. */
export async function meshCacheCost(plan: PlanDocument, options: WriteOptions = {}): Promise<MeshCacheCost | undefined> {
  try {
    const withCache = encodePlanDocument(plan, options);
    const withoutCache = encodePlanDocument(plan, { ...options, meshCachePolicy: "none" });
    if (!hasCompressionStreams()) return { withCache: withCache.length, withoutCache: withoutCache.length, compressed: false };
    const [packedWith, packedWithout] = await Promise.all([gzipSize(withCache), gzipSize(withoutCache)]);
    return { withCache: packedWith, withoutCache: packedWithout, compressed: true };
  } catch (error) {
    console.error("Could not measure the mesh cache cost", error);
    return undefined;
  }
}

// The element information of a selected piece: the "Element" section (name,
// type, radius, length, angle, remark, track material, catalogue status) and
// the "Module" section (maker, production years, system, scale, widths and
// the build depth from the track profile).
import { formatNumber } from "../../document/syntax/attribute_texts";
import type { RefExt } from "../placed/ref_ext";
import { moduleInfoOfPiece, pieceProfile } from "./piece_profile";

export interface InfoRow {
  label: string;
  value: string;
}

export interface InfoSection {
  title: string;
  rows: InfoRow[];
}

/** Translated texts of the rail kinds and materials; the English text by default. */
export type Translate = (key: string, fallback: string) => string;

const KIND_TEXTS: Record<string, string> = {
  straight: "Straight",
  curve: "Curve",
  switch: "Switch",
  crossing: "Crossing",
  crossswitch: "Crossing switch",
  flex: "Flex track",
  transition: "Transition",
  special: "Special",
  unknown: "Unknown",
};

/** "A - B", "since A", "until B" or nothing. */
export function producedText(from: number | undefined, till: number | undefined): string {
  if (from !== undefined && till !== undefined) return `${from} - ${till}`;
  if (from !== undefined) return `since ${from}`;
  if (till !== undefined) return `until ${till}`;
  return "";
}

/** Two decimals at most, trailing zeros removed. */
function short(value: number): string {
  return formatNumber(Math.round(value * 100) / 100);
}

export function railInfo(piece: RefExt, translate: Translate = (_, fallback) => fallback): InfoSection[] {
  const rail = piece.sourceRail();
  const info = rail?.info();
  const module = moduleInfoOfPiece(piece);
  const row = (label: string, value: string | undefined): InfoRow[] => (value === undefined || value === "" ? [] : [{ label, value }]);
  const element: InfoRow[] = [
    ...row("Name:", rail?.displayName() ?? piece.railName),
    ...row("Type:", rail === undefined ? undefined : translate(`rail-kind/${rail.kind}`, KIND_TEXTS[rail.kind] ?? rail.kind)),
    ...row("Radius:", info?.radius),
    ...row("Length:", info?.length),
    ...row("Angle:", info?.angle),
    ...row("Remark:", info?.remark),
    ...row("Track material:", info?.trackMaterial),
    ...row("Catalog status:", rail?.catalogStatus),
  ];
  const profile = pieceProfile(piece);
  const depth = profile.railHeight + profile.sleeperHeight + profile.ballastHeight;
  const modules: InfoRow[] = [
    ...row("Module:", piece.moduleName),
    ...row("Manufacturer:", module.manufacturer),
    ...row("Manufacturer link:", module.manufacturerUrl),
    ...row("Produced:", producedText(module.producedFrom, module.producedTill)),
    ...row("Catalog status:", module.catalogStatus),
    ...row("System:", module.system),
    ...row("Scale:", module.scale === undefined ? undefined : `1:${module.scale}`),
    ...row("Track material:", module.trackMaterial),
    ...row("Track width:", rail === undefined ? undefined : `${short(rail.gauge)} mm`),
    ...row("Bedding width:", rail === undefined ? undefined : `${short(rail.bedding)} mm`),
    ...row("Build depth:", `rail ${short(profile.railHeight)} + sleeper ${short(profile.sleeperHeight)} + bedding ${short(profile.ballastHeight)} = ${short(depth)} mm`),
    ...row("Remarks:", module.remarks),
  ];
  return [
    { title: "Element", rows: element },
    { title: "Module", rows: modules },
  ];
}

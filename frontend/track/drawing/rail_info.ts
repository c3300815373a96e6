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

const english: Translate = (_, fallback) => fallback;

/** "A - B", "since A", "until B" or nothing. */
export function producedText(from: number | undefined, till: number | undefined, translate: Translate = english): string {
  if (from !== undefined && till !== undefined) return `${from} - ${till}`;
  if (from !== undefined) return translate("rail-info/since", "since {0}").replace("{0}", String(from));
  if (till !== undefined) return translate("rail-info/until", "until {0}").replace("{0}", String(till));
  return "";
}

/** Two decimals at most, trailing zeros removed. */
function short(value: number): string {
  return formatNumber(Math.round(value * 100) / 100);
}

/** The label of a row: its text under "rail-info/" + the key. */
function labelOf(translate: Translate, key: string, text: string): string {
  return translate(`rail-info/${key}`, text);
}

export function railInfo(piece: RefExt, translate: Translate = english): InfoSection[] {
  const rail = piece.sourceRail();
  const info = rail?.info();
  const module = moduleInfoOfPiece(piece);
  const row = (key: string, label: string, value: string | undefined): InfoRow[] =>
    value === undefined || value === "" ? [] : [{ label: labelOf(translate, key, label), value }];
  const element: InfoRow[] = [
    ...row("name", "Name:", rail?.displayName() ?? piece.railName),
    ...row("type", "Type:", rail === undefined ? undefined : translate(`rail-kind/${rail.kind}`, KIND_TEXTS[rail.kind] ?? rail.kind)),
    ...row("radius", "Radius:", info?.radius),
    ...row("length", "Length:", info?.length),
    ...row("angle", "Angle:", info?.angle),
    ...row("remark", "Remark:", info?.remark),
    ...row("track-material", "Track material:", info?.trackMaterial),
    ...row("catalog-status", "Catalog status:", rail?.catalogStatus),
  ];
  const profile = pieceProfile(piece);
  const depth = profile.railHeight + profile.sleeperHeight + profile.ballastHeight;
  const modules: InfoRow[] = [
    ...row("module", "Module:", piece.moduleName),
    ...row("manufacturer", "Manufacturer:", module.manufacturer),
    ...row("manufacturer-link", "Manufacturer link:", module.manufacturerUrl),
    ...row("produced", "Produced:", producedText(module.producedFrom, module.producedTill, translate)),
    ...row("catalog-status", "Catalog status:", module.catalogStatus),
    ...row("system", "System:", module.system),
    ...row("scale", "Scale:", module.scale === undefined ? undefined : `1:${module.scale}`),
    ...row("track-material", "Track material:", module.trackMaterial),
    ...row("track-width", "Track width:", rail === undefined ? undefined : `${short(rail.gauge)} mm`),
    ...row("bedding-width", "Bedding width:", rail === undefined ? undefined : `${short(rail.bedding)} mm`),
    ...row("build-depth", "Build depth:", translate("rail-info/build-depth-sum", "rail {0} + sleeper {1} + bedding {2} = {3} mm")
        .replace("{0}", short(profile.railHeight))
        .replace("{1}", short(profile.sleeperHeight))
        .replace("{2}", short(profile.ballastHeight))
        .replace("{3}", short(depth))),
    ...row("remarks", "Remarks:", module.remarks),
  ];
  return [
    { title: translate("rail-info/element-section", "Element"), rows: element },
    { title: translate("rail-info/module-section", "Module"), rows: modules },
  ];
}

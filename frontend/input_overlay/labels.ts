// The overlay's labels in six languages: a label is the string override, else
// the per-language override, else the language's own text, else the English one.

export type LabelKey =
  | "wheel"
  | "trackpad"
  | "longPress"
  | "drag"
  | "pinch"
  | "scroll"
  | "tap"
  | "pinchPan"
  | "finger3"
  | "finger4"
  | "finger5"
  | "fingers"
  | "space"
  | "enabled"
  | "disabled";

type Table = Record<LabelKey, string>;

export const LABELS: Readonly<Record<"en" | "de" | "fr" | "it" | "es" | "zh", Table>> = {
  en: { wheel: "Wheel", trackpad: "Trackpad", longPress: "Long", drag: "Drag", pinch: "Pinch", scroll: "Scroll", tap: "Tap", pinchPan: "Pinch/Pan", finger3: "3-finger", finger4: "4-finger", finger5: "5-finger", fingers: "{count} fingers", space: "Space", enabled: "enabled", disabled: "disabled" },
  de: { wheel: "Rad", trackpad: "Trackpad", longPress: "Lang", drag: "Ziehen", pinch: "Zoomen", scroll: "Scrollen", tap: "Tippen", pinchPan: "Zoomen/Schieben", finger3: "3 Finger", finger4: "4 Finger", finger5: "5 Finger", fingers: "{count} Finger", space: "Leertaste", enabled: "eingeschaltet", disabled: "ausgeschaltet" },
  fr: { wheel: "Molette", trackpad: "Pavé tactile", longPress: "Long", drag: "Glisser", pinch: "Pincer", scroll: "Défiler", tap: "Toucher", pinchPan: "Pincer/Déplacer", finger3: "3 doigts", finger4: "4 doigts", finger5: "5 doigts", fingers: "{count} doigts", space: "Espace", enabled: "activé", disabled: "désactivé" },
  it: { wheel: "Rotella", trackpad: "Trackpad", longPress: "Lungo", drag: "Trascina", pinch: "Pizzica", scroll: "Scorri", tap: "Tocca", pinchPan: "Pizzica/Sposta", finger3: "3 dita", finger4: "4 dita", finger5: "5 dita", fingers: "{count} dita", space: "Spazio", enabled: "attivato", disabled: "disattivato" },
  es: { wheel: "Rueda", trackpad: "Panel táctil", longPress: "Largo", drag: "Arrastrar", pinch: "Pellizcar", scroll: "Desplazar", tap: "Tocar", pinchPan: "Pellizcar/Mover", finger3: "3 dedos", finger4: "4 dedos", finger5: "5 dedos", fingers: "{count} dedos", space: "Espacio", enabled: "activado", disabled: "desactivado" },
  zh: { wheel: "滚轮", trackpad: "触控板", longPress: "长按", drag: "拖动", pinch: "捏合", scroll: "滚动", tap: "轻点", pinchPan: "捏合/平移", finger3: "三指", finger4: "四指", finger5: "五指", fingers: "{count} 指", space: "空格", enabled: "已开启", disabled: "已关闭" },
};

/** A language code as the tables know it: the part before "-" or "_", lower case; unknown codes read English. */
export function labelLanguage(code: string): keyof typeof LABELS {
  const short = code.split(/[-_]/)[0]!.toLowerCase();
  return short in LABELS ? (short as keyof typeof LABELS) : "en";
}

export interface LabelOverrides {
  strings: Partial<Record<string, string>>;
  translations: Partial<Record<string, Partial<Record<string, string>>>>;
}

export function label(key: LabelKey, language: string, overrides: LabelOverrides): string {
  const short = labelLanguage(language);
  return overrides.strings[key] ?? overrides.translations[language.split(/[-_]/)[0]!.toLowerCase()]?.[key] ?? LABELS[short][key] ?? LABELS.en[key];
}

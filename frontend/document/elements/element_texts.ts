// Texts of an element for its editor, and the scale display selector that
// element editors offer when the plan scale is not 1.

/** Looks a text up by i18n namespace and key; undefined when the language has none. */
export type TextLookup = (namespace: string, key: string) => string | undefined;

const APP = "app";

/**
 * The texts of one element type in the namespace "app" under the type's
 * prefix; a second prefix (kind-specific texts) wins where it has the key.
 */
export class ElementTexts {
  constructor(
    private readonly lookup: TextLookup,
    readonly type: string,
    readonly secondPrefix?: string,
  ) {}

  /** The text of a key ("type/key"), else the English fallback. */
  text(key: string, fallback: string): string {
    if (this.secondPrefix !== undefined) {
      const own = this.lookup(APP, `${this.secondPrefix}/${key}`);
      if (own !== undefined) return own;
    }
    return this.lookup(APP, `${this.type}/${key}`) ?? fallback;
  }

  /** The label of a frame: the text of "type/frame.name", else the name itself. */
  frameLabel(name: string): string {
    return this.lookup(APP, `${this.type}/frame.${name}`) ?? name;
  }

  /** The label of the type itself. */
  typeLabel(): string {
    return this.lookup(APP, this.type) ?? this.type;
  }
}

export interface SettingAccess {
  get(key: string): unknown;
  set(key: string, value: unknown): void;
}

export const MODEL_SCALE_SETTING = "modelScaleLengths";

/** Lets the user see lengths at model scale or at real-world scale. */
export class ScaleDisplaySelector {
  private constructor(
    readonly scale: number,
    private readonly settings: SettingAccess,
    private readonly lookup: TextLookup,
    private readonly onChange: (modelScale: boolean) => void,
  ) {}

  /** None at scale 1, where both choices show the same lengths. */
  static forScale(
    scale: number,
    settings: SettingAccess,
    lookup: TextLookup,
    onChange: (modelScale: boolean) => void,
  ): ScaleDisplaySelector | undefined {
    return scale === 1 ? undefined : new ScaleDisplaySelector(scale, settings, lookup, onChange);
  }

  /** The current choice: true = model scale (the setting "modelScaleLengths"). */
  get modelScale(): boolean {
    return this.settings.get(MODEL_SCALE_SETTING) !== false;
  }

  options(): { modelScale: boolean; label: string }[] {
    const model = this.lookup("scale-selector", "model-scale") ?? "Model scale";
    const real = this.lookup("scale-selector", "real-scale") ?? "Real-world scale";
    return [
      { modelScale: true, label: `${model} (1:${this.scale})` },
      { modelScale: false, label: real },
    ];
  }

  choose(modelScale: boolean): void {
    this.settings.set(MODEL_SCALE_SETTING, modelScale);
    this.onChange(modelScale);
  }
}

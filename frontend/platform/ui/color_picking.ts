// The colour-picking hook: layers that may not reach the colour dialog (the
// rich text toolbar, the editor's modes) receive a picker from the window
// that owns the dialog and call it for each colour button.

/** Colour channels as reals 0..1. */
export interface PickedColor {
  r: number;
  g: number;
  b: number;
  a: number;
}

export interface ColorPickRequest {
  /** The dialog's title: what the colour is for. */
  title: string;
  color: PickedColor;
  /** Offers the alpha channel and "No color". */
  allowTransparency: boolean;
}

/** Opens a colour dialog; answers the chosen colour, or undefined when it was cancelled. */
export type ColorPicker = (request: ColorPickRequest) => Promise<PickedColor | undefined>;

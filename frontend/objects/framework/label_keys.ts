// Label keys of parametric types in the i18n namespace "app": the type under
// its name, a parameter under "Type/param" (its hint under "Type/param" with
// the hint field), an enum option under "Type/param.option", the kind
// selector under "Type/variant" and each kind under "Type/variant.kind", a
// named frame under "Type/frame.name".

export const LABEL_NAMESPACE = "app";

export const labelKeys = {
  type: (typeName: string): string => typeName,
  parameter: (typeName: string, parameter: string): string => `${typeName}/${parameter}`,
  option: (typeName: string, parameter: string, option: string): string => `${typeName}/${parameter}.${option}`,
  variant: (typeName: string): string => `${typeName}/variant`,
  kind: (typeName: string, kind: string): string => `${typeName}/variant.${kind}`,
  frame: (typeName: string, frame: string): string => `${typeName}/frame.${frame}`,
};

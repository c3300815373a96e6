// The part of gltf-validator's interface the tests use.
declare module "gltf-validator" {
  interface ValidationReport {
    issues: { numErrors: number; numWarnings: number; messages: unknown[] };
  }
  const validator: {
    validateString(json: string, options?: Record<string, unknown>): Promise<ValidationReport>;
    validateBytes(data: Uint8Array, options?: Record<string, unknown>): Promise<ValidationReport>;
  };
  export default validator;
}

// The types of site_policy.mjs, which the server imports as plain JavaScript.
export declare const contentSecurityPolicy: string;

// The analytics and remote-configuration project configuration: a deployment value, blank by
// default. Blank means analytics off and every remote value at its built-in default.

import profile from '@deploy/profile.json';

export interface FirebaseWebConfig {
  apiKey: string;
  authDomain: string;
  databaseURL: string;
  projectId: string;
  storageBucket: string;
  messagingSenderId: string;
  appId: string;
  measurementId: string;
}

const blank: FirebaseWebConfig = {
  apiKey: '',
  authDomain: '',
  databaseURL: '',
  projectId: '',
  storageBucket: '',
  messagingSenderId: '',
  appId: '',
  measurementId: '',
};

export const FIREBASE_WEB_CONFIG: FirebaseWebConfig = Object.freeze({
  ...blank,
  ...((profile as { firebaseWebConfig?: Partial<FirebaseWebConfig> }).firebaseWebConfig ?? {}),
});

export function isFirebaseWebConfigReady(config: FirebaseWebConfig = FIREBASE_WEB_CONFIG): boolean {
  return typeof config.appId === 'string' && config.appId.trim() !== '';
}

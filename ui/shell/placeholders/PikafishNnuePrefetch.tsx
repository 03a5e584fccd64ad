/** Starts the background download of the engine's network file; arrives with the engine client. */
export default function PikafishNnuePrefetch() {
  return null;
}

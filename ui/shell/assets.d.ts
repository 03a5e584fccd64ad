// Built-in assets imported by the interface's modules resolve to their URL.
declare module '*.jpg' {
  const url: string;
  export default url;
}
declare module '*.css';

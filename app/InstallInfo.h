// Where the program was started and where it was installed from: the start directory, the
// folder current at start-up, which the file dialogs return to; and the installation source
// folder named by [Misc] "SourceDir" of the info file "Talmor.Inf", which the resource sets
// fall back on for a volume that is not here and the data-disc prompt names.
#pragma once

class InstallInfo {
 public:
  static constexpr int kPathSize = 260;

  // The start directory is taken by the first call only. Flag 0 reads the info file in the
  // start directory, any other flag in the folder above it.
  void Read(int flag);
  const char* GetStartDirectory() const { return startDirectory_; }
  // Ends with a backslash; empty when the file or its key is missing.
  const char* GetSourceDir() const { return sourceDir_; }

 private:
  char startDirectory_[kPathSize] = "";
  // The value read is cut to kPathSize - 1 characters; its separator still fits.
  char sourceDir_[kPathSize + 1] = "";
};

extern InstallInfo gInstallInfo;

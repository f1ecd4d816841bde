# The commands of the README. Each installs what is missing, builds what changed and prepares
# Wine under build/. The benchmark is no test and takes several minutes.
.PHONY: run test bench
run:
	@bash scripts/run.sh
test:
	@bash scripts/test.sh
bench:
	@bash bench/run.sh

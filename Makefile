# The commands of the README. Each installs what is missing, builds what changed and prepares
# Wine under build/. dist writes the release into build/dist (RELEASE_URL=... sets where the
# package managers download it). The benchmark is no test and takes several minutes.
.PHONY: run test dist bench
run:
	@bash scripts/run.sh
test:
	@bash scripts/test.sh
dist:
	@bash scripts/dist.sh
bench:
	@bash bench/run.sh

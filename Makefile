# The commands of the README. Each installs what is missing, builds what changed and prepares
# Wine under build/. dist writes the release into build/dist (RELEASE_URL=... sets where the
# package managers download it); reproduce builds the release of the current commit twice and
# compares. The benchmark is no test and takes several minutes.
.PHONY: run test dist reproduce bench
run:
	@bash scripts/run.sh
test:
	@bash scripts/test.sh
dist:
	@bash scripts/dist.sh
reproduce:
	@bash scripts/reproduce.sh
bench:
	@bash bench/run.sh
